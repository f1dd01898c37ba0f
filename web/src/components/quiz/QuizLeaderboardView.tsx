// The leaderboard on stage: ranked participants, a tie line for a shared first place, trophies.
import { Trophy } from "lucide-react";
import { formatScore, tieLine, trophyLabel } from "../../lib/quizStage";
import { cn } from "../../lib/utils";
import { rankParticipants, type QuizState } from "../../stores/quizStore";

export function QuizLeaderboardView({ quiz }: { quiz: QuizState }) {
  const ranked = rankParticipants(quiz.participants);
  const tie = tieLine(ranked);
  return (
    <div className="flex h-full flex-col" style={{ padding: "5cqh 6cqw", gap: "3cqh" }}>
      <div className="text-center">
        <p className="uppercase tracking-[0.2em] opacity-60" style={{ fontSize: "2.6cqh" }}>
          {quiz.name}
        </p>
        <h1 className="font-bold" style={{ fontSize: "8cqh" }}>
          Leaderboard
        </h1>
        {tie !== null && (
          <p className="font-semibold text-timer-amber" style={{ fontSize: "3cqh" }}>
            {tie}
          </p>
        )}
      </div>
      <ol
        data-testid="quiz-leaderboard"
        className={cn(
          "grid flex-1 content-start",
          ranked.length > 4 ? "grid-cols-2" : "grid-cols-1",
        )}
        style={{ gap: "1.6cqh 3cqw", fontSize: "3.6cqh" }}
      >
        {ranked.map((participant) => {
          const trophy = trophyLabel(participant, ranked);
          return (
            <li
              key={participant.id}
              className="flex items-center rounded-xl bg-white/10"
              style={{ padding: "1.6cqh 2cqw", gap: "1.6cqw" }}
            >
              <span className="font-bold tabular-nums opacity-70">{participant.rank}</span>
              <span className="flex-1 truncate font-semibold">{participant.name}</span>
              {trophy !== null && (
                <Trophy
                  role="img"
                  aria-label={trophy}
                  className="text-timer-amber"
                  style={{ width: "3.6cqh", height: "3.6cqh" }}
                />
              )}
              {participant.tied && (
                <span
                  className="rounded-full bg-white/15 px-2 uppercase"
                  style={{ fontSize: "2cqh" }}
                >
                  Tie
                </span>
              )}
              <span className="font-bold tabular-nums">{formatScore(participant.score)}</span>
            </li>
          );
        })}
      </ol>
      <p className="text-center opacity-50" style={{ fontSize: "2.2cqh" }}>
        Scores confirmed by the media controller
      </p>
    </div>
  );
}
