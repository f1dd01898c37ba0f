// Every question as a numbered square: used ones struck through, the current one marked, and
// a way to reopen a used question.
import { cn } from "../../lib/utils";
import { quizActions, type QuizState } from "../../stores/quizStore";
import { fieldClass } from "../programmes/buttonStyles";

export function QuestionBoard({ quiz }: { quiz: QuizState }) {
  const used = quiz.slides.filter((slide) => quiz.usedSlideIds.includes(slide.id));
  const reopen = (slideId: string) => {
    if (slideId === "") return;
    if (window.confirm("Reopen this question and remove its recorded results?"))
      quizActions.reopenQuestion(slideId);
  };
  return (
    <div className="space-y-2">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <h3 className="text-sm font-semibold">Question board</h3>
        <span className="text-xs text-muted-foreground">
          {used.length} used · {quiz.slides.length - used.length} remaining
        </span>
      </div>
      {used.length > 0 && (
        <select
          aria-label="Reopen a used question"
          className={fieldClass}
          value=""
          onChange={(event) => reopen(event.target.value)}
        >
          <option value="">Reopen a used question…</option>
          {used.map((slide) => (
            <option key={slide.id} value={slide.id}>
              Question {quiz.slides.indexOf(slide) + 1}
            </option>
          ))}
        </select>
      )}
      <div className="grid grid-cols-10 gap-1">
        {quiz.slides.map((slide, index) => {
          const current = index === quiz.currentIndex;
          const isUsed = quiz.usedSlideIds.includes(slide.id);
          return (
            <button
              key={slide.id}
              type="button"
              aria-label={`Question ${index + 1}`}
              aria-current={current || undefined}
              disabled={(isUsed && !current) || quiz.gameEnded}
              className={cn(
                "rounded border py-1 text-xs tabular-nums disabled:opacity-50",
                current && "border-primary bg-primary text-primary-foreground",
                isUsed && "line-through",
              )}
              onClick={() => quizActions.select(index)}
            >
              {index + 1}
            </button>
          );
        })}
      </div>
    </div>
  );
}
