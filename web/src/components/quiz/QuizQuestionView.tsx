// The current question on stage: who is playing, the question and its options, lifeline
// results, the answer status, the countdown and the top three.
import {
  audienceShares,
  countdownTone,
  formatScore,
  helperName,
  hiddenOptionIndexes,
  optionTone,
  playingLine,
  activeName,
  statusPill,
} from "../../lib/quizStage";
import { cn } from "../../lib/utils";
import {
  optionLabel,
  quizRemainingSeconds,
  rankParticipants,
  type QuizSlide,
  type QuizState,
} from "../../stores/quizStore";
import { formatClock } from "../../stores/timerStore";
import { countdownClass, optionClass } from "./tones";

export function QuizQuestionView({ quiz }: { quiz: QuizState }) {
  const slide = quiz.slides[quiz.currentIndex];
  return (
    <div className="flex h-full flex-col" style={{ padding: "4cqh 5cqw", gap: "2.6cqh" }}>
      <p className="uppercase tracking-[0.15em] opacity-60" style={{ fontSize: "2.4cqh" }}>
        {playingLine(quiz)}
      </p>
      {slide === undefined ? (
        <p className="m-auto opacity-80" style={{ fontSize: "5cqh" }}>
          Waiting for the first question…
        </p>
      ) : (
        <QuestionBody quiz={quiz} slide={slide} />
      )}
    </div>
  );
}

function QuestionBody({ quiz, slide }: { quiz: QuizState; slide: QuizSlide }) {
  const remaining = quizRemainingSeconds(quiz.timer);
  const helper = helperName(quiz);
  const ranked = rankParticipants(quiz.participants);
  return (
    <>
      <div>
        <h1 className="font-bold leading-tight" style={{ fontSize: "6cqh" }}>
          {slide.prompt || slide.title}
        </h1>
        {slide.prompt !== "" && (
          <p className="opacity-60" style={{ fontSize: "2.6cqh" }}>
            {slide.title}
          </p>
        )}
      </div>
      {slide.options.some((option) => option !== "") && <StageOptions quiz={quiz} slide={slide} />}
      <AudienceShares quiz={quiz} />
      {helper !== null && (
        <p className="font-semibold" style={{ fontSize: "3cqh" }}>
          Helping {activeName(quiz)}: {helper}
        </p>
      )}
      <div className="mt-auto flex items-end justify-between" style={{ gap: "3cqw" }}>
        <div className="flex flex-col" style={{ gap: "1.6cqh" }}>
          <span
            data-testid="quiz-status"
            className="self-start rounded-full bg-white/15 font-semibold"
            style={{ padding: "1cqh 2.4cqw", fontSize: "3cqh" }}
          >
            {statusPill(quiz)}
          </span>
          {quiz.participants.length > 1 && (
            <ol className="flex flex-wrap opacity-80" style={{ gap: "2.4cqw", fontSize: "2.6cqh" }}>
              {ranked.slice(0, 3).map((participant, position) => (
                <li key={participant.id}>
                  {position + 1}. {participant.name} · {formatScore(participant.score)}
                </li>
              ))}
            </ol>
          )}
        </div>
        <div className="text-right">
          <p
            data-testid="quiz-countdown"
            className={cn(
              "font-bold tabular-nums leading-none",
              countdownClass[countdownTone(remaining)],
            )}
            style={{ fontSize: "12cqh" }}
          >
            {formatClock(remaining)}
          </p>
          <p className="opacity-60" style={{ fontSize: "2.4cqh" }}>
            Question {quiz.currentIndex + 1} of {quiz.slides.length}
          </p>
        </div>
      </div>
    </>
  );
}

function StageOptions({ quiz, slide }: { quiz: QuizState; slide: QuizSlide }) {
  const hidden = hiddenOptionIndexes(quiz);
  return (
    <ul className="grid grid-cols-2" style={{ gap: "2cqh 2.4cqw" }}>
      {slide.options.map((option, index) => {
        const tone = optionTone(quiz, index);
        return (
          <li
            key={index}
            data-testid="quiz-option"
            data-tone={tone}
            aria-hidden={hidden.includes(index) || undefined}
            className={cn(
              "flex items-center rounded-xl bg-white/10",
              optionClass[tone],
              hidden.includes(index) && "invisible",
            )}
            style={{ padding: "2cqh 2cqw", gap: "1.6cqw", fontSize: "3.6cqh" }}
          >
            <span className="font-bold">{optionLabel(index)}</span>
            <span>{option || "—"}</span>
          </li>
        );
      })}
    </ul>
  );
}

function AudienceShares({ quiz }: { quiz: QuizState }) {
  const shares = audienceShares(quiz);
  if (shares === null) return null;
  return (
    <ul data-testid="quiz-audience" className="flex" style={{ gap: "2cqw" }}>
      {shares.map((share, index) => (
        <li
          key={index}
          className="flex flex-1 flex-col items-center rounded-lg bg-white/10"
          style={{ padding: "1.4cqh 1cqw" }}
        >
          <span className="font-bold" style={{ fontSize: "4cqh" }}>
            {share}%
          </span>
          <span className="opacity-70" style={{ fontSize: "2.2cqh" }}>
            Option {optionLabel(index)}
          </span>
        </li>
      ))}
    </ul>
  );
}
