import { useState } from "react";
import { plainButton } from "./buttons";
import { ConfirmBox } from "./ConfirmBox";
import { closeStageDisplay, useOpenStageDisplay } from "./stageDisplay";

interface StageDisplayButtonsProps {
  // What closing the display leaves running, as the console words it.
  closeText: string;
  closeCancelLabel?: string;
}

export function StageDisplayButtons({ closeText, closeCancelLabel }: StageDisplayButtonsProps) {
  const display = useOpenStageDisplay();
  const [confirmingClose, setConfirmingClose] = useState(false);
  return (
    <>
      <button type="button" className={plainButton} onClick={display.open}>
        Open Stage Display
      </button>
      <button type="button" className={plainButton} onClick={() => setConfirmingClose(true)}>
        Close Stage Display
      </button>
      {display.error !== null && (
        <p role="alert" className="w-full text-sm text-destructive">
          {display.error}
        </p>
      )}
      {confirmingClose && (
        <ConfirmBox
          title="Close Stage Display?"
          text={closeText}
          confirmLabel="Close Display"
          cancelLabel={closeCancelLabel}
          onCancel={() => setConfirmingClose(false)}
          onConfirm={() => {
            closeStageDisplay();
            setConfirmingClose(false);
          }}
        />
      )}
    </>
  );
}
