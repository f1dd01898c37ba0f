// Minutes the consoles add to or take from the running countdown.
const STEPS = [-20, -10, -5, -1, 1, 5, 10, 20] as const;

interface AdjustButtonsProps {
  heading: string;
  // " min" on the quick timer console, nothing on the programme console.
  unit: string;
  onAdjust: (seconds: number) => void;
}

export function AdjustButtons({ heading, unit, onAdjust }: AdjustButtonsProps) {
  return (
    <section>
      <h3 className="text-sm font-medium text-muted-foreground">{heading}</h3>
      <div className="mt-2 grid grid-cols-4 gap-2">
        {STEPS.map((minutes) => (
          <button
            key={minutes}
            type="button"
            className="rounded-md border px-3 py-2 font-mono text-sm font-medium hover:bg-accent"
            onClick={() => onAdjust(minutes * 60)}
          >
            {minutes < 0 ? "−" : "+"}
            {Math.abs(minutes)}
            {unit}
          </button>
        ))}
      </div>
    </section>
  );
}
