// The one modal box of the program: a dimmed backdrop and a dialog named by its heading;
// Escape and a press beside the box close it.
import { useEffect, useId, type MouseEvent, type ReactNode } from "react";
import { cn } from "../../lib/utils";

interface ModalProps {
  onClose: () => void;
  children: ReactNode;
  // The heading drawn at the top of the box, which names the dialog.
  title?: ReactNode;
  // Or the id of a heading the children draw themselves.
  labelledBy?: string;
  className?: string;
  backdropClassName?: string;
  // Close on the press itself rather than on a whole click beside the box.
  closeOnPress?: boolean;
}

export function Modal({
  onClose,
  children,
  title,
  labelledBy,
  className,
  backdropClassName,
  closeOnPress = false,
}: ModalProps) {
  const headingId = useId();

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onClose]);

  const closeBeside = (event: MouseEvent<HTMLDivElement>) => {
    if (event.target === event.currentTarget) onClose();
  };

  return (
    <div
      className={cn(
        "fixed inset-0 z-50 flex items-center justify-center bg-black/60 p-4",
        backdropClassName,
      )}
      onClick={closeOnPress ? undefined : closeBeside}
      onMouseDown={closeOnPress ? closeBeside : undefined}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={title === undefined ? labelledBy : headingId}
        className={cn(
          "w-full max-w-md rounded-lg border bg-popover p-6 text-popover-foreground shadow-xl",
          className,
        )}
      >
        {title !== undefined && (
          <h2 id={headingId} className="text-lg font-semibold">
            {title}
          </h2>
        )}
        {children}
      </div>
    </div>
  );
}
