// The guided tour's overlay: the highlighted sidebar entry (or the whole window dimmed) and
// the step's card. It covers the whole window as one modal dialog.
import { X } from "lucide-react";
import { useEffect, useLayoutEffect, useRef, useState, type CSSProperties } from "react";
import { stepAfterKey, tourSteps } from "../../lib/guidedTour";
import { cardPlacement, highlightBox, type Box } from "../../lib/tourGeometry";
import { primaryButton, secondaryButton } from "../updates/buttonStyles";

interface GuidedTourProps {
  step: number;
  goTo: (step: number) => void;
  close: () => void;
}

interface Layout {
  highlight: Box | null;
  windowWidth: number;
  windowHeight: number;
}

function measure(target: string | null): Layout {
  const entry = target === null ? null : document.querySelector(`[data-tour="${target}"]`);
  const rect = entry?.getBoundingClientRect();
  return {
    highlight:
      rect === undefined
        ? null
        : highlightBox({ left: rect.left, top: rect.top, width: rect.width, height: rect.height }),
    windowWidth: window.innerWidth,
    windowHeight: window.innerHeight,
  };
}

export function GuidedTour({ step, goTo, close }: GuidedTourProps) {
  const current = tourSteps[step]!;
  const last = step === tourSteps.length - 1;
  const [layout, setLayout] = useState(() => measure(current.target));
  const forward = useRef<HTMLButtonElement>(null);

  useLayoutEffect(() => {
    const update = () => setLayout(measure(current.target));
    update();
    window.addEventListener("resize", update);
    return () => window.removeEventListener("resize", update);
  }, [current.target]);

  useEffect(() => forward.current?.focus(), [step]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        close();
        return;
      }
      const next = stepAfterKey(step, event.key);
      if (next !== null) goTo(next);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [step, goTo, close]);

  const { highlight } = layout;
  const card = cardPlacement(highlight, layout.windowWidth, layout.windowHeight);
  const cardStyle: CSSProperties =
    card.left === null
      ? { width: card.width }
      : { left: card.left, top: card.top ?? undefined, width: card.width };

  return (
    <div
      role="dialog"
      aria-modal="true"
      aria-label="Koravent guided tour"
      className="fixed inset-0 z-[60]"
    >
      {highlight === null ? (
        <div className="absolute inset-0 bg-black/75" />
      ) : (
        <div
          data-testid="tour-highlight"
          className="pointer-events-none absolute rounded-md border-2 border-primary shadow-[0_0_0_9999px_rgba(0,0,0,0.72)]"
          style={{
            left: highlight.left,
            top: highlight.top,
            width: highlight.width,
            height: highlight.height,
          }}
        />
      )}
      <section
        data-testid="tour-card"
        aria-labelledby="tour-step-title"
        className={
          card.left === null
            ? "absolute left-1/2 top-1/2 -translate-x-1/2 -translate-y-1/2 rounded-lg border bg-popover p-6 text-popover-foreground shadow-xl"
            : "absolute rounded-lg border bg-popover p-6 text-popover-foreground shadow-xl"
        }
        style={cardStyle}
      >
        <div className="flex items-center justify-between gap-2">
          <p className="text-xs font-semibold uppercase tracking-wider text-muted-foreground">
            Koravent tour · {step + 1} of {tourSteps.length}
          </p>
          <button
            type="button"
            aria-label="Skip guided tour"
            title="Skip guided tour"
            onClick={close}
            className="rounded-md p-1 hover:bg-accent"
          >
            <X aria-hidden className="size-4" />
          </button>
        </div>
        <h2 id="tour-step-title" className="mt-3 text-lg font-semibold">
          {current.title}
        </h2>
        <p className="mt-2 text-sm text-muted-foreground">{current.body}</p>
        {step === 0 && (
          <p className="mt-2 text-sm text-muted-foreground">
            You can enable this tour again in Settings → Guidance.
          </p>
        )}
        <div className="mt-6 flex items-center gap-2">
          <button type="button" onClick={close} className="mr-auto text-sm underline">
            Skip tour
          </button>
          {step > 0 && (
            <button type="button" onClick={() => goTo(step - 1)} className={secondaryButton}>
              Back
            </button>
          )}
          <button
            ref={forward}
            type="button"
            onClick={last ? close : () => goTo(step + 1)}
            className={primaryButton}
          >
            {last ? "Finish" : "Next"}
          </button>
        </div>
      </section>
    </div>
  );
}
