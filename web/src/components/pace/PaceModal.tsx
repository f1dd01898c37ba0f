import { useEffect, useId, type ReactNode } from "react";
import { cn } from "../../lib/utils";

interface PaceModalProps {
  title: string;
  onClose: () => void;
  children: ReactNode;
  className?: string;
}

// A plain modal box over the console: Escape and a click beside the box close it.
export function PaceModal({ title, onClose, children, className }: PaceModalProps) {
  const headingId = useId();

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onClose]);

  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/60 p-4"
      onClick={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={headingId}
        className={cn(
          "w-full max-w-md rounded-lg border bg-popover p-6 text-popover-foreground shadow-xl",
          className,
        )}
      >
        <h2 id={headingId} className="text-lg font-semibold">
          {title}
        </h2>
        {children}
      </div>
    </div>
  );
}

export const primaryButton =
  "rounded-md bg-primary px-4 py-2 text-sm font-medium text-primary-foreground hover:opacity-90 disabled:pointer-events-none disabled:opacity-50";
export const plainButton = "rounded-md border px-4 py-2 text-sm font-medium hover:bg-accent";
