// The help page: searchable feature guides, frequently asked questions, and a way into the
// quick timer and the guided tour.
import { Link } from "@tanstack/react-router";
import { Search } from "lucide-react";
import { useState } from "react";
import { restartTour } from "../../lib/guidedTour";
import { helpGuides, helpQuestions } from "../../lib/helpContent";
import { searchHelp } from "../../lib/helpSearch";
import { AppShell } from "../shell/AppShell";
import { primaryButton, secondaryButton } from "../updates/buttonStyles";
import { HelpGuideItem } from "./HelpGuideItem";

export function HelpPage() {
  const [query, setQuery] = useState("");
  const { guides, questions } = searchHelp(query, helpGuides, helpQuestions);

  return (
    <AppShell>
      <div className="mx-auto max-w-3xl space-y-8 p-8">
        <header className="space-y-2">
          <p className="text-xs font-semibold uppercase tracking-wider text-primary">Guidance</p>
          <h1 className="text-3xl font-bold tracking-tight">Help & FAQ</h1>
          <p className="text-muted-foreground">Find a feature or answer.</p>
          <label className="relative mt-4 block">
            <Search
              aria-hidden
              className="absolute left-3 top-1/2 size-4 -translate-y-1/2 text-muted-foreground"
            />
            <input
              type="search"
              value={query}
              onChange={(event) => setQuery(event.target.value)}
              placeholder="Search help, for example ‘quiz’, ‘screen’ or ‘backup’"
              aria-label="Search help"
              className="w-full rounded-md border bg-background py-2 pl-9 pr-3 text-sm"
            />
          </label>
        </header>

        {guides.length === 0 && questions.length === 0 ? (
          <section className="rounded-lg border p-6 text-center">
            <h2 className="font-semibold">No guide matched that search</h2>
            <p className="mt-1 text-sm text-muted-foreground">
              Try a shorter word or browse the feature names in the sidebar.
            </p>
          </section>
        ) : (
          <>
            {guides.length > 0 && (
              <section aria-labelledby="help-guides" className="space-y-3">
                <h2 id="help-guides" className="text-xl font-semibold">
                  Feature guides
                </h2>
                <div className="divide-y rounded-lg border">
                  {guides.map((guide) => (
                    <HelpGuideItem key={guide.title} guide={guide} />
                  ))}
                </div>
              </section>
            )}
            {questions.length > 0 && (
              <section aria-labelledby="help-questions" className="space-y-3">
                <h2 id="help-questions" className="text-xl font-semibold">
                  Frequently asked questions
                </h2>
                <div className="divide-y rounded-lg border">
                  {questions.map((entry) => (
                    <details key={entry.question} className="group p-4">
                      <summary className="cursor-pointer font-medium">{entry.question}</summary>
                      <p className="mt-2 text-sm text-muted-foreground">{entry.answer}</p>
                    </details>
                  ))}
                </div>
              </section>
            )}
          </>
        )}

        <section className="flex flex-wrap items-center justify-between gap-4 rounded-lg border bg-card p-6">
          <div>
            <h2 className="font-semibold">New to Koravent?</h2>
            <p className="text-sm text-muted-foreground">Try a short timer or take the tour.</p>
          </div>
          <div className="flex gap-2">
            <Link to="/quick-timer" className={secondaryButton}>
              Practise quick timer
            </Link>
            <button type="button" onClick={restartTour} className={primaryButton}>
              Start guided tour
            </button>
          </div>
        </section>
      </div>
    </AppShell>
  );
}
