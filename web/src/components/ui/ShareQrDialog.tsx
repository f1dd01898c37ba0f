// A link drawn as a QR code for a phone camera, made on this computer so it works offline. Only
// links a phone may safely open are drawn; anything else reads as an invalid link.
import QRCode from "react-qr-code";
import { acceptedShareLink, INVALID_SHARE_LINK } from "../../lib/shareQr";
import { Modal } from "./Modal";

const QR_SIZE_PX = 240;

interface ShareQrDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  label: string;
  url: string;
  sensitive?: boolean;
  // The running local room's address, whose own plain links may be drawn too.
  localRoomAddress?: string;
}

export function ShareQrDialog({
  open,
  onOpenChange,
  label,
  url,
  sensitive = true,
  localRoomAddress,
}: ShareQrDialogProps) {
  if (!open) return null;
  const accepted = acceptedShareLink(url, localRoomAddress);
  const title = `${label} QR code`;
  return (
    <Modal title={title} onClose={() => onOpenChange(false)}>
      {accepted === null ? (
        <p role="alert" className="mt-4 text-sm text-destructive">
          {INVALID_SHARE_LINK}
        </p>
      ) : (
        <div className="mt-4 flex flex-col items-center gap-3 rounded-md bg-white p-4">
          <QRCode value={accepted} size={QR_SIZE_PX} level="M" aria-label={title} role="img" />
          <p className="break-all text-center text-xs text-black">{accepted}</p>
        </div>
      )}
      <p className="mt-4 text-sm text-muted-foreground">
        Scan with the phone camera. Koravent generates this QR code locally, including offline.
      </p>
      {sensitive && (
        <p className="mt-2 text-sm text-muted-foreground">
          Anyone who scans this code receives this role’s access. Show it only to the intended
          person.
        </p>
      )}
      <div className="mt-4 flex justify-end">
        <button
          type="button"
          className="rounded-md border px-3 py-1.5 text-sm hover:bg-muted"
          onClick={() => onOpenChange(false)}
        >
          Close
        </button>
      </div>
    </Modal>
  );
}
