// One card of the quiz page: a heading, the line under it, actions beside them, the content.
import type { ReactNode } from "react";
import { cardClass } from "../programmes/buttonStyles";

interface QuizSectionProps {
  title: string;
  subtitle?: string;
  eyebrow?: string;
  actions?: ReactNode;
  children?: ReactNode;
  id?: string;
}

export function QuizSection({ title, subtitle, eyebrow, actions, children, id }: QuizSectionProps) {
  return (
    <section id={id} aria-label={title} className={cardClass}>
      <header className="mb-4 flex flex-wrap items-start justify-between gap-3">
        <div>
          {eyebrow !== undefined && (
            <p className="text-xs font-semibold uppercase tracking-wide text-primary">{eyebrow}</p>
          )}
          <h2 className="text-lg font-semibold">{title}</h2>
          {subtitle !== undefined && <p className="text-sm text-muted-foreground">{subtitle}</p>}
        </div>
        {actions !== undefined && <div className="flex flex-wrap gap-2">{actions}</div>}
      </header>
      {children}
    </section>
  );
}
