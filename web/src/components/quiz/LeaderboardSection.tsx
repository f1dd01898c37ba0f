// The current standings, with the controls that put the leaderboard or one participant's
// performance on stage.
import { Trophy } from "lucide-react";
import { formatScore, leaders } from "../../lib/quizStage";
import { quizActions, rankParticipants, type QuizState } from "../../stores/quizStore";
import { outlineButton } from "../programmes/buttonStyles";
import { QuizSection } from "./QuizSection";

export function LeaderboardSection({ quiz }: { quiz: QuizState }) {
  const ranked = rankParticipants(quiz.participants);
  const sharedFirst = leaders(ranked).length > 1;
  const onBoard = quiz.audienceView === "leaderboard";
  return (
    <QuizSection
      title="Leaderboard"
      subtitle="Current standings"
      actions={
        <>
          <button
            type="button"
            className={outlineButton}
            onClick={() => quizActions.showAudienceView(onBoard ? "question" : "leaderboard")}
          >
            {onBoard ? "Return stage display to question" : "Show leaderboard on stage"}
          </button>
          {quiz.audienceView === "participant" && (
            <button
              type="button"
              className={outlineButton}
              onClick={() => quizActions.showAudienceView("question")}
            >
              Return stage display to question
            </button>
          )}
        </>
      }
    >
      <ol className="space-y-2">
        {ranked.map((participant) => (
          <li
            key={participant.id}
            className="flex items-center gap-3 rounded-md border p-2 text-sm"
          >
            <span className="flex-1 font-medium">
              {participant.rank}. {participant.name}
            </span>
            {participant.leader && participant.score > 0 && (
              <Trophy className="size-4 text-timer-amber" aria-label="Leader" />
            )}
            {participant.tied && (
              <span className="rounded-full bg-muted px-2 text-xs">
                {participant.leader && sharedFirst ? "Joint first" : "Tie"}
              </span>
            )}
            <span className="font-semibold tabular-nums">{formatScore(participant.score)}</span>
            <button
              type="button"
              className={outlineButton}
              onClick={() => quizActions.showParticipantPerformance(participant.id)}
            >
              Show performance
            </button>
          </li>
        ))}
      </ol>
    </QuizSection>
  );
}
