// Over a running game: live or complete, what is on stage, and the ways to end the game, show
// the opening screen or begin the questions.
import { liveBanner } from "../../lib/quizLive";
import { quizActions, type QuizState } from "../../stores/quizStore";
import { dangerButton, outlineButton, primaryButton } from "../programmes/buttonStyles";

export function LiveBanner({ quiz }: { quiz: QuizState }) {
  if (quiz.phase !== "live") return null;
  const banner = liveBanner(quiz);
  const openingShown = quiz.audienceView === "intro" && quiz.introMedia !== null;
  const endQuiz = () => {
    if (window.confirm("End this quiz and show the final leaderboard?")) quizActions.endGame();
  };
  return (
    <section
      aria-label={banner.title}
      className="flex flex-wrap items-center justify-between gap-3 rounded-lg border border-primary/40 bg-primary/10 p-4"
    >
      <div>
        <h2 className="font-semibold">{banner.title}</h2>
        <p className="text-sm text-muted-foreground">{banner.text}</p>
      </div>
      <div className="flex flex-wrap items-center gap-2">
        {!quiz.gameEnded && (
          <button type="button" className={dangerButton} onClick={endQuiz}>
            End quiz
          </button>
        )}
        {quiz.introMedia !== null && !openingShown && (
          <button
            type="button"
            className={outlineButton}
            onClick={() => quizActions.showAudienceView("intro")}
          >
            Show opening screen
          </button>
        )}
        {openingShown ? (
          <button
            type="button"
            className={primaryButton}
            onClick={() => quizActions.showAudienceView("question")}
          >
            Begin questions
          </button>
        ) : (
          <span className="rounded-full bg-primary/15 px-3 py-1 text-xs font-semibold text-primary">
            Ready for stage
          </span>
        )}
      </div>
    </section>
  );
}
