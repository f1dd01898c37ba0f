import { plainButton } from "../pace/PaceModal";
import { Modal } from "../ui/Modal";
import { confirmButton, destructiveButton } from "./buttons";

interface ConfirmBoxProps {
  title: string;
  // A question can stand alone.
  text?: string;
  confirmLabel: string;
  cancelLabel?: string;
  destructive?: boolean;
  onConfirm: () => void;
  onCancel: () => void;
}

// A plain modal question over a console page: a title, a text, cancel and confirm.
export function ConfirmBox({
  title,
  text,
  confirmLabel,
  cancelLabel = "Cancel",
  destructive = false,
  onConfirm,
  onCancel,
}: ConfirmBoxProps) {
  return (
    <Modal title={title} onClose={onCancel}>
      {text !== undefined && <p className="mt-2 text-sm text-muted-foreground">{text}</p>}
      <div className="mt-6 flex flex-wrap justify-end gap-2">
        <button type="button" className={plainButton} onClick={onCancel}>
          {cancelLabel}
        </button>
        <button
          type="button"
          className={destructive ? destructiveButton : confirmButton}
          onClick={onConfirm}
        >
          {confirmLabel}
        </button>
      </div>
    </Modal>
  );
}
