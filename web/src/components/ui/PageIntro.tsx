// The top of a record page: a small eyebrow over the title, a line under it and the page's
// actions beside them; and the status line a page's exports report to.
import type { ReactNode } from "react";

interface PageIntroProps {
  eyebrow: string;
  title: string;
  line: string;
  children: ReactNode;
}

export function PageIntro({ eyebrow, title, line, children }: PageIntroProps) {
  return (
    <header className="flex flex-wrap items-start justify-between gap-4">
      <div>
        <p className="text-xs font-semibold uppercase tracking-wide text-primary">{eyebrow}</p>
        <h1 className="text-3xl font-bold tracking-tight">{title}</h1>
        <p className="mt-1 text-muted-foreground">{line}</p>
      </div>
      {children}
    </header>
  );
}

export function StatusLine({ text }: { text: string }) {
  if (text === "") return null;
  return (
    <p role="status" className="rounded-md border bg-muted/40 p-3 text-sm">
      {text}
    </p>
  );
}
