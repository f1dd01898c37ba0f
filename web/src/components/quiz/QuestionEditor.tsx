// The editor of the current question: title, text, options with the correct mark, time and
// points. Text fields hand their text over when left.
import { Plus, X } from "lucide-react";
import {
  choicesWith,
  POINTS_CHOICES,
  TIME_CHOICES,
  withoutOption,
} from "../../lib/quizDeckChoices";
import { optionLabel, QUIZ_LIMITS, quizActions, type QuizSlide } from "../../stores/quizStore";
import { dangerButton, iconButton, outlineButton } from "../programmes/buttonStyles";
import { CommitField } from "./CommitField";
import { QuizSelect } from "./QuizSelect";

export function QuestionEditor({ slide }: { slide: QuizSlide }) {
  const update = (fields: Parameters<typeof quizActions.updateSlide>[1]) =>
    quizActions.updateSlide(slide.id, fields);
  const setOption = (index: number, text: string) =>
    update({
      options: slide.options.map((option, at) => (at === index ? text : option)),
    });
  const remove = () => {
    if (window.confirm(`Remove ${slide.title}?`)) quizActions.removeSlide(slide.id);
  };
  return (
    <div className="mt-3 space-y-3">
      <CommitField
        label="Question title"
        value={slide.title}
        maxLength={QUIZ_LIMITS.titleLength}
        onCommit={(title) => update({ title })}
      />
      <CommitField
        label="Question text"
        multiline
        value={slide.prompt}
        maxLength={QUIZ_LIMITS.promptLength}
        placeholder="Enter the question shown to the audience…"
        onCommit={(prompt) => update({ prompt })}
      />
      <ul className="space-y-2">
        {slide.options.map((option, index) => (
          <li key={index} className="flex items-center gap-2">
            <input
              type="radio"
              name={`correct-${slide.id}`}
              aria-label={`Correct answer ${optionLabel(index)}`}
              checked={slide.answerConfirmed && slide.correctIndex === index}
              onChange={() => update({ correctIndex: index, answerConfirmed: true })}
            />
            <span className="w-4 text-sm font-semibold">{optionLabel(index)}</span>
            <CommitField
              label={`Option ${optionLabel(index)}`}
              value={option}
              maxLength={QUIZ_LIMITS.optionLength}
              placeholder={`Option ${optionLabel(index)}`}
              onCommit={(text) => setOption(index, text)}
            />
            {slide.options.length > 2 && (
              <button
                type="button"
                className={iconButton}
                aria-label={`Remove option ${optionLabel(index)}`}
                onClick={() => update(withoutOption(slide, index))}
              >
                <X className="size-4" aria-hidden />
              </button>
            )}
          </li>
        ))}
      </ul>
      {slide.options.length < QUIZ_LIMITS.options && (
        <button
          type="button"
          className={outlineButton}
          onClick={() => update({ options: [...slide.options, ""] })}
        >
          <Plus className="size-4" aria-hidden /> Add answer choice
        </button>
      )}
      {!slide.answerConfirmed && (
        <p role="alert" className="text-sm text-destructive">
          Correct answer missing — select the correct choice before starting the quiz.
        </p>
      )}
      <div className="flex flex-wrap items-end gap-3">
        <QuizSelect
          label="Time"
          value={slide.durationSeconds}
          choices={choicesWith(TIME_CHOICES, slide.durationSeconds).map((seconds) => [
            seconds,
            `${seconds}s`,
          ])}
          onChoose={(durationSeconds) => update({ durationSeconds })}
        />
        <QuizSelect
          label="Points"
          value={slide.points}
          choices={choicesWith(POINTS_CHOICES, slide.points).map((points) => [
            points,
            points.toLocaleString("en-US"),
          ])}
          onChoose={(points) => update({ points })}
        />
        <button type="button" className={dangerButton} onClick={remove}>
          Remove
        </button>
      </div>
    </div>
  );
}
