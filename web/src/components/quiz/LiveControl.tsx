// Running the game: who plays, the question with its countdown and options, lifelines, the
// lock, reveal and pass steps, the question board and the timer buttons.
import {
  answerStatus,
  passCandidates,
  passOffered,
  questionLine,
  verdict,
  revealedCorrect,
} from "../../lib/quizLive";
import { countdownTone, hiddenOptionIndexes, optionTone } from "../../lib/quizStage";
import { cn } from "../../lib/utils";
import {
  optionLabel,
  quizActions,
  quizRemainingSeconds,
  type QuizSlide,
  type QuizState,
} from "../../stores/quizStore";
import { formatClock } from "../../stores/timerStore";
import { fieldClass, outlineButton, primaryButton } from "../programmes/buttonStyles";
import { Lifelines } from "./Lifelines";
import { QuestionBoard } from "./QuestionBoard";
import { QuizSection } from "./QuizSection";
import { UndoResultButton } from "./UndoResultButton";
import { countdownClass, optionClass } from "./tones";

export function LiveControl({ quiz }: { quiz: QuizState }) {
  const slide = quiz.slides[quiz.currentIndex];
  return (
    <QuizSection title="Live control">
      <ParticipantChooser quiz={quiz} />
      {slide === undefined ? (
        <div className="mt-4 rounded-md border border-dashed p-6 text-center">
          <p className="font-semibold">Add your first question</p>
          <p className="text-sm text-muted-foreground">
            The stage display will wait safely until the deck is ready.
          </p>
        </div>
      ) : (
        <LiveQuestion quiz={quiz} slide={slide} />
      )}
    </QuizSection>
  );
}

function ParticipantChooser({ quiz }: { quiz: QuizState }) {
  const active = quiz.participants.find(
    (participant) => participant.id === quiz.activeParticipantId,
  );
  return (
    <div className="flex items-center gap-3">
      <select
        aria-label="Active participant"
        className={fieldClass}
        value={quiz.activeParticipantId}
        onChange={(event) => quizActions.assignParticipant(event.target.value)}
      >
        {quiz.participants.map((participant) => (
          <option key={participant.id} value={participant.id}>
            {participant.name}
          </option>
        ))}
      </select>
      <span className="shrink-0 text-sm font-semibold tabular-nums">
        {(active?.score ?? 0).toLocaleString()}
      </span>
    </div>
  );
}

function LiveQuestion({ quiz, slide }: { quiz: QuizState; slide: QuizSlide }) {
  const remaining = quizRemainingSeconds(quiz.timer);
  const running = quiz.timer.endsAt !== null;
  const first = quiz.currentIndex === 0;
  const last = quiz.currentIndex === quiz.slides.length - 1;
  const unused = quiz.slides.some((other) => !quiz.usedSlideIds.includes(other.id));
  const resetScores = () => {
    if (window.confirm("Reset the quiz score and return to Question 1?")) quizActions.resetGame();
  };
  return (
    <div className="mt-4 space-y-4">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <p className="text-xs font-semibold uppercase tracking-wide text-muted-foreground">
            {questionLine(quiz)}
          </p>
          <h3 className="text-xl font-semibold">{slide.prompt || slide.title}</h3>
        </div>
        <p
          data-testid="live-countdown"
          className={cn(
            "text-4xl font-bold tabular-nums",
            countdownClass[countdownTone(remaining)],
          )}
        >
          {formatClock(remaining)}
        </p>
      </div>
      <LiveOptions quiz={quiz} slide={slide} />
      {!quiz.answerRevealed && <Lifelines quiz={quiz} slide={slide} />}
      {!quiz.answerRevealed && (
        <p className="text-sm text-muted-foreground">{answerStatus(quiz)}</p>
      )}
      <MainAction quiz={quiz} />
      <QuestionBoard quiz={quiz} />
      <div className="flex flex-wrap gap-2">
        {!first && (
          <button type="button" className={outlineButton} onClick={quizActions.previous}>
            Previous
          </button>
        )}
        {running ? (
          <button type="button" className={primaryButton} onClick={quizActions.pause}>
            Pause
          </button>
        ) : (
          <button
            type="button"
            className={primaryButton}
            disabled={quiz.gameEnded}
            onClick={quizActions.start}
          >
            {quiz.timer.started ? "Resume" : "Start"}
          </button>
        )}
        <button type="button" className={outlineButton} onClick={quizActions.reset}>
          Reset timer
        </button>
        <UndoResultButton quiz={quiz} />
        {quiz.format === "random" ? (
          <button
            type="button"
            className={outlineButton}
            disabled={!unused || quiz.gameEnded}
            onClick={quizActions.selectRandomUnused}
          >
            Random question
          </button>
        ) : (
          !last && (
            <button type="button" className={outlineButton} onClick={quizActions.next}>
              Next
            </button>
          )
        )}
      </div>
      <p className="text-xs text-muted-foreground">
        Reset timer returns the current question to its full time. Undo last result removes the
        latest score and reopens that answer.
      </p>
      <button type="button" className={outlineButton} onClick={resetScores}>
        Reset game and score
      </button>
    </div>
  );
}

function LiveOptions({ quiz, slide }: { quiz: QuizState; slide: QuizSlide }) {
  const hidden = hiddenOptionIndexes(quiz);
  const settled = quiz.answerLocked || quiz.answerRevealed || quiz.gameEnded;
  return (
    <div className="grid gap-2 sm:grid-cols-2">
      {slide.options.map((option, index) => {
        const removed = hidden.includes(index);
        const tone = optionTone(quiz, index);
        return (
          <button
            key={index}
            type="button"
            data-tone={tone}
            disabled={settled || removed}
            className={cn(
              "flex items-center gap-3 rounded-md border px-3 py-2 text-left text-sm disabled:cursor-not-allowed",
              optionClass[tone],
              removed && "opacity-50",
            )}
            onClick={() => quizActions.selectAnswer(index)}
          >
            <span className="font-bold">{optionLabel(index)}</span>
            <span>{removed ? "Removed by 50/50" : option || `Option ${optionLabel(index)}`}</span>
          </button>
        );
      })}
    </div>
  );
}

function MainAction({ quiz }: { quiz: QuizState }) {
  if (quiz.answerRevealed)
    return (
      <div className="space-y-2">
        <p
          role="status"
          className={cn(
            "font-semibold",
            revealedCorrect(quiz) ? "text-timer-green" : "text-timer-red",
          )}
        >
          {verdict(quiz)}
        </p>
        {passOffered(quiz) && <PassOffer quiz={quiz} />}
      </div>
    );
  if (quiz.answerLocked)
    return (
      <button
        type="button"
        className={primaryButton}
        disabled={quiz.gameEnded}
        onClick={quizActions.revealAnswer}
      >
        Reveal correct answer
      </button>
    );
  return (
    <button
      type="button"
      className={primaryButton}
      disabled={quiz.selectedAnswer === null || quiz.gameEnded}
      onClick={quizActions.lockAnswer}
    >
      Lock final answer
    </button>
  );
}

function PassOffer({ quiz }: { quiz: QuizState }) {
  if (quiz.passTarget === "next")
    return (
      <button type="button" className={outlineButton} onClick={quizActions.passQuestionToNext}>
        Pass to next participant
      </button>
    );
  return (
    <select
      aria-label="Pass question to…"
      className={fieldClass}
      value=""
      onChange={(event) => {
        if (event.target.value !== "") quizActions.passQuestionTo(event.target.value);
      }}
    >
      <option value="">Pass question to…</option>
      {passCandidates(quiz).map((participant) => (
        <option key={participant.id} value={participant.id}>
          {participant.name}
        </option>
      ))}
    </select>
  );
}
