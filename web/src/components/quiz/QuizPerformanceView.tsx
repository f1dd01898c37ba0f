// One participant's performance on stage: points, correct and missed answers, the last six.
import { formatScore, participantPerformance } from "../../lib/quizStage";
import type { QuizState } from "../../stores/quizStore";

export function QuizPerformanceView({ quiz }: { quiz: QuizState }) {
  const performance = participantPerformance(quiz, quiz.featuredParticipantId);
  const figures: [string, string][] = [
    ["Points", formatScore(performance.participant?.score ?? 0)],
    ["Correct", String(performance.correct)],
    ["Missed", String(performance.missed)],
  ];
  return (
    <div className="flex h-full flex-col" style={{ padding: "6cqh 6cqw", gap: "4cqh" }}>
      <div>
        <p className="uppercase tracking-[0.2em] opacity-60" style={{ fontSize: "2.6cqh" }}>
          Participant performance
        </p>
        <h1 className="font-bold" style={{ fontSize: "8cqh" }}>
          {performance.participant?.name ?? "Participant"}
        </h1>
      </div>
      <dl className="grid grid-cols-3" style={{ gap: "3cqw" }}>
        {figures.map(([label, value]) => (
          <div key={label} className="rounded-xl bg-white/10" style={{ padding: "2.5cqh 2cqw" }}>
            <dt className="uppercase opacity-60" style={{ fontSize: "2.4cqh" }}>
              {label}
            </dt>
            <dd className="font-bold tabular-nums" style={{ fontSize: "7cqh" }}>
              {value}
            </dd>
          </div>
        ))}
      </dl>
      {performance.recent.length === 0 ? (
        <p className="opacity-70" style={{ fontSize: "3.4cqh" }}>
          No questions attempted yet.
        </p>
      ) : (
        <ul className="flex flex-col" style={{ gap: "1.4cqh", fontSize: "3.2cqh" }}>
          {performance.recent.map((result) => (
            <li key={result.id} className="flex justify-between" style={{ gap: "2cqw" }}>
              <span className="truncate">
                Q{result.questionNumber} · {result.questionPrompt}
              </span>
              <span
                className={result.correct ? "font-semibold text-timer-green" : "text-timer-red"}
              >
                {result.correct ? `+${result.pointsAwarded}` : "Missed"}
              </span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
