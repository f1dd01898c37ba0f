// Who plays, how questions are handed out and what happens to a missed question.
import { Plus, X } from "lucide-react";
import { useEffect, useState } from "react";
import {
  formatChoices,
  formatExplanation,
  participantTypeChoices,
  maximumPassesLimit,
  participantNoun,
  passScoringChoices,
  passTargetChoices,
} from "../../lib/quizSetupTexts";
import {
  QUIZ_LIMITS,
  quizActions,
  type QuizParticipant,
  type QuizState,
} from "../../stores/quizStore";
import { fieldClass, iconButton, outlineButton } from "../programmes/buttonStyles";
import { QuizSection } from "./QuizSection";
import { QuizSelect } from "./QuizSelect";

const labelClass = "space-y-1 text-sm font-medium";

export function GameSetup({ quiz, disabled }: { quiz: QuizState; disabled: boolean }) {
  const teams = quiz.participantType === "team";
  const noun = participantNoun(quiz.participantType);
  const mode = quiz.passScoringMode;
  return (
    <QuizSection
      title="Game setup"
      subtitle={`${teams ? "Teams" : "Contestants"} and question format`}
    >
      <fieldset disabled={disabled} className="space-y-4">
        <div className="grid gap-4 md:grid-cols-2">
          <QuizSelect
            label="Playing as"
            value={quiz.participantType}
            choices={participantTypeChoices}
            onChoose={(type) => quizActions.configure(type, quiz.format)}
          />
          <QuizSelect
            label="Question format"
            value={quiz.format}
            choices={formatChoices}
            onChoose={(format) => quizActions.configure(quiz.participantType, format)}
          />
        </div>
        <p className="text-sm text-muted-foreground">
          {formatExplanation(quiz.format, quiz.participantType)}
        </p>
        <div className="grid gap-4 md:grid-cols-3">
          <QuizSelect
            label="If an answer is missed"
            value={mode}
            choices={passScoringChoices}
            onChoose={(next) => quizActions.configurePassScoring(next)}
          />
          {(mode === "percentage" || mode === "fixed") && (
            <label className={labelClass}>
              <span>{mode === "percentage" ? "Percentage" : "Points"}</span>
              <input
                type="number"
                className={fieldClass}
                min={0}
                max={mode === "percentage" ? 100 : QUIZ_LIMITS.maxPoints}
                value={quiz.passScoringValue}
                onChange={(event) =>
                  quizActions.configurePassScoring(mode, Number(event.target.value))
                }
              />
            </label>
          )}
          {mode !== "off" && (
            <>
              <QuizSelect
                label="Pass to"
                value={quiz.passTarget}
                choices={passTargetChoices}
                onChoose={(target) => quizActions.configurePassing(target, quiz.maximumPasses)}
              />
              <label className={labelClass}>
                <span>Maximum passes</span>
                <input
                  type="number"
                  className={fieldClass}
                  min={1}
                  max={maximumPassesLimit(quiz.participants.length)}
                  value={quiz.maximumPasses}
                  onChange={(event) =>
                    quizActions.configurePassing(
                      quiz.passTarget,
                      Math.min(
                        Number(event.target.value),
                        maximumPassesLimit(quiz.participants.length),
                      ),
                    )
                  }
                />
              </label>
            </>
          )}
        </div>
        <p className="text-xs text-muted-foreground">
          A pass is offered only after an incorrect answer. Scoring is recorded only when the
          receiving participant answers correctly.
        </p>
        <ol className="space-y-2">
          {quiz.participants.map((participant, index) => (
            <ParticipantRow
              key={participant.id}
              participant={participant}
              position={index + 1}
              removable={quiz.participants.length > 1}
            />
          ))}
        </ol>
        {quiz.participants.length < QUIZ_LIMITS.participants && (
          <button type="button" className={outlineButton} onClick={quizActions.addParticipant}>
            <Plus className="size-4" aria-hidden /> Add {noun}
          </button>
        )}
      </fieldset>
    </QuizSection>
  );
}

// Every keystroke renames; the field keeps what was typed even while the store refuses a
// blank name, and shows the kept name again once left.
function ParticipantRow({
  participant,
  position,
  removable,
}: {
  participant: QuizParticipant;
  position: number;
  removable: boolean;
}) {
  const [draft, setDraft] = useState(participant.name);
  const [editing, setEditing] = useState(false);
  useEffect(() => {
    if (!editing) setDraft(participant.name);
  }, [participant.name, editing]);
  return (
    <li className="flex items-center gap-2">
      <span className="w-6 text-right text-sm text-muted-foreground">{position}.</span>
      <input
        type="text"
        aria-label={`Participant ${position} name`}
        className={fieldClass}
        maxLength={QUIZ_LIMITS.participantNameLength}
        value={draft}
        onFocus={() => setEditing(true)}
        onBlur={() => setEditing(false)}
        onChange={(event) => {
          setDraft(event.target.value);
          quizActions.renameParticipant(participant.id, event.target.value);
        }}
      />
      {removable && (
        <button
          type="button"
          className={iconButton}
          aria-label={`Remove ${participant.name}`}
          onClick={() => quizActions.removeParticipant(participant.id)}
        >
          <X className="size-4" aria-hidden />
        </button>
      )}
    </li>
  );
}
