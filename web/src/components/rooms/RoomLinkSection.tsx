import { Check, Copy, QrCode } from "lucide-react";
import { useState } from "react";
import { cn } from "../../lib/utils";
import { CREATING_LINK } from "../../lib/roomLinkCreation";
import { useRoomLinkSection } from "../../lib/useRoomLinkSection";
import { roomDisplayLinks, useRoomDisplayLinks } from "../../stores/roomDisplayLinks";
import type { TimerRoom } from "../../stores/roomTimerTypes";
import { plainButton } from "../consoles/buttons";
import { ShareQrDialog } from "../ui/ShareQrDialog";

const smallButton = "rounded-md border px-3 py-1.5 text-sm font-medium hover:bg-accent";

// The room card's internet display: a read-only relay link of this room alone.
export function RoomLinkSection({ room }: { room: TimerRoom }) {
  const link = useRoomDisplayLinks().find((entry) => entry.timerRoomId === room.id);
  const section = useRoomLinkSection(room.id);
  const [qrOpen, setQrOpen] = useState(false);

  return (
    <section className="border-t pt-3" aria-label={`${room.name} internet display`}>
      <h3 className="text-sm font-semibold">Internet display</h3>
      <p className="text-xs text-muted-foreground">
        Secure, read-only link for this room only. Expires after 12 hours.
      </p>
      {link === undefined ? (
        <>
          <button
            type="button"
            className={cn(plainButton, "mt-2")}
            disabled={section.busy}
            onClick={() => void section.create()}
          >
            {section.busy ? CREATING_LINK : "Create internet link"}
          </button>
          {section.error !== "" && (
            <p role="alert" className="mt-2 text-sm text-destructive">
              {section.error}
            </p>
          )}
        </>
      ) : (
        <div className="mt-2 flex flex-wrap items-center gap-2">
          <span
            data-testid="room-link-connection"
            className={cn(
              "rounded-full border px-2 py-0.5 text-xs font-medium",
              link.connection === "connected" && "border-primary bg-primary/10 text-primary",
            )}
          >
            {link.connection}
          </span>
          <button
            type="button"
            className={smallButton}
            onClick={() => void section.copy(link.descriptor.observerUrl)}
          >
            {section.copied ? (
              <>
                <Check aria-hidden className="mr-1 inline size-4" />
                Copied
              </>
            ) : (
              <>
                <Copy aria-hidden className="mr-1 inline size-4" />
                Copy link
              </>
            )}
          </button>
          <button type="button" className={smallButton} onClick={() => setQrOpen(true)}>
            <QrCode aria-hidden className="mr-1 inline size-4" />
            Show QR
          </button>
          <button
            type="button"
            className={smallButton}
            onClick={() => roomDisplayLinks.remove(room.id)}
          >
            End link
          </button>
          <ShareQrDialog
            open={qrOpen}
            onOpenChange={setQrOpen}
            label={`${room.name} display`}
            url={link.descriptor.observerUrl}
            sensitive={false}
          />
        </div>
      )}
    </section>
  );
}
