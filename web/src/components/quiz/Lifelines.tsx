// The active participant's lifelines for the current question, and the audience result entry.
import { useState } from "react";
import { helperName } from "../../lib/quizStage";
import { activeParticipant } from "../../stores/quizModel";
import {
  optionLabel,
  quizActions,
  type LifelineType,
  type QuizSlide,
  type QuizState,
} from "../../stores/quizStore";
import { fieldClass, outlineButton, primaryButton } from "../programmes/buttonStyles";

const lifelineButtons: readonly [LifelineType, string][] = [
  ["fifty-fifty", "50/50"],
  ["ask-audience", "Ask the audience"],
  ["nominate-helper", "Nominate a helper"],
];

export function Lifelines({ quiz, slide }: { quiz: QuizState; slide: QuizSlide }) {
  const participant = activeParticipant(quiz);
  const [shares, setShares] = useState<number[]>([0, 0, 0, 0]);
  if (participant === undefined) return null;
  const use = (type: LifelineType) => {
    if (type === "nominate-helper") {
      const name = window.prompt("Who has the contestant nominated?")?.trim() ?? "";
      if (name !== "") quizActions.useLifeline(type, name);
      return;
    }
    if (type === "ask-audience") setShares(slide.options.map(() => 0));
    quizActions.useLifeline(type);
  };
  const lifeline = quiz.lifelineState;
  const asking = lifeline?.type === "ask-audience" && lifeline.participantId === participant.id;
  const helper = helperName(quiz);
  return (
    <div className="space-y-3 rounded-md border p-3">
      <div>
        <h3 className="text-sm font-semibold">{participant.name}'s lifelines</h3>
        <p className="text-xs text-muted-foreground">Each can be used once during this quiz.</p>
      </div>
      <div className="flex flex-wrap gap-2">
        {lifelineButtons.map(([type, label]) => {
          const used = participant.lifelinesUsed.includes(type);
          return (
            <button
              key={type}
              type="button"
              className={outlineButton}
              disabled={used || quiz.answerLocked || quiz.gameEnded}
              onClick={() => use(type)}
            >
              {label}
              {used && " · Used"}
            </button>
          );
        })}
      </div>
      {helper !== null && <p className="text-sm">Helper nominated: {helper}</p>}
      {asking && <AudienceEntry slide={slide} shares={shares} onShares={setShares} />}
    </div>
  );
}

function AudienceEntry({
  slide,
  shares,
  onShares,
}: {
  slide: QuizSlide;
  shares: number[];
  onShares: (shares: number[]) => void;
}) {
  const values = slide.options.map((_, index) => shares[index] ?? 0);
  const total = values.reduce((sum, value) => sum + value, 0);
  return (
    <div className="space-y-2">
      <h4 className="text-sm font-semibold">Enter the real audience result</h4>
      <p className="text-xs text-muted-foreground">
        Record a show of hands or poll. The percentages must total 100%.
      </p>
      <div className="flex flex-wrap gap-2">
        {values.map((value, index) => (
          <label key={index} className="w-20 space-y-1 text-xs font-medium">
            <span>{optionLabel(index)}</span>
            <input
              type="number"
              min={0}
              max={100}
              className={fieldClass}
              aria-label={`Audience share ${optionLabel(index)}`}
              value={value}
              onChange={(event) =>
                onShares(values.map((old, at) => (at === index ? Number(event.target.value) : old)))
              }
            />
          </label>
        ))}
      </div>
      <div className="flex items-center gap-3">
        <span className="text-sm">Total: {total}%</span>
        <button
          type="button"
          className={primaryButton}
          disabled={total !== 100}
          onClick={() => quizActions.setAudiencePercentages(values)}
        >
          Show audience percentages
        </button>
      </div>
    </div>
  );
}
