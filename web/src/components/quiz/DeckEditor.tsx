// The question deck: the quiz name, one card per question, the current one open for editing.
import { Plus } from "lucide-react";
import { cn } from "../../lib/utils";
import { QUIZ_LIMITS, quizActions, type QuizState } from "../../stores/quizStore";
import { outlineButton } from "../programmes/buttonStyles";
import { CommitField } from "./CommitField";
import { QuestionEditor } from "./QuestionEditor";
import { QuizSection } from "./QuizSection";

export function DeckEditor({ quiz, disabled }: { quiz: QuizState; disabled: boolean }) {
  const count = quiz.slides.length;
  return (
    <QuizSection title="Question deck">
      <fieldset disabled={disabled} className="space-y-4">
        <div className="flex items-center gap-3">
          <CommitField
            label="Quiz name"
            value={quiz.name}
            maxLength={QUIZ_LIMITS.nameLength}
            onCommit={quizActions.rename}
          />
          <span className="shrink-0 text-sm text-muted-foreground">
            {count}/{QUIZ_LIMITS.slides}
          </span>
        </div>
        <ol className="space-y-3">
          {quiz.slides.map((slide, index) => {
            const current = index === quiz.currentIndex;
            return (
              <li
                key={slide.id}
                className={cn("rounded-md border p-3", current && "border-primary")}
              >
                <button
                  type="button"
                  className="text-left text-sm font-semibold"
                  onClick={() => quizActions.select(index)}
                >
                  Question {index + 1}
                  {current && " · On stage"}
                </button>
                {current ? (
                  <QuestionEditor slide={slide} />
                ) : (
                  <p className="mt-1 truncate text-sm text-muted-foreground">{slide.prompt}</p>
                )}
              </li>
            );
          })}
        </ol>
        {count < QUIZ_LIMITS.slides && (
          <button type="button" className={outlineButton} onClick={quizActions.addSlide}>
            <Plus className="size-4" aria-hidden /> Add question
          </button>
        )}
      </fieldset>
    </QuizSection>
  );
}
