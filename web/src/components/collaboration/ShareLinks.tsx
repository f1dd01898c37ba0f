import { Check, Copy, MessageSquareShare, QrCode } from "lucide-react";
import { useState } from "react";
import { roleLinks, type RoleLink } from "../../lib/roomLinks";
import type { CollaborationPage, CollaborationPageState } from "../../stores/collaborationPage";
import { panelClass, plainButton } from "../consoles/buttons";
import { ShareQrDialog } from "../ui/ShareQrDialog";

const iconButton = "rounded-md border p-2 hover:bg-muted";

// The room's role links with their copy, QR and invitation buttons.
export function ShareLinks({
  state,
  page,
}: {
  state: CollaborationPageState;
  page: CollaborationPage;
}) {
  const [qrLink, setQrLink] = useState<RoleLink | null>(null);
  const room = state.room!;
  return (
    <section id="quiz-coordinator-links" className={panelClass} aria-label="Share a view">
      <h2 className="font-semibold">Share a view</h2>
      <ul className="mt-3 flex flex-col gap-3">
        {roleLinks(room).map((link) => (
          <li
            key={link.label}
            className="flex flex-wrap items-center gap-2"
            data-testid="role-link"
          >
            <div className="min-w-0 flex-1">
              <p className="text-sm font-medium">{link.label}</p>
              <p className="truncate font-mono text-xs text-muted-foreground">{link.url}</p>
            </div>
            <button
              type="button"
              className={iconButton}
              aria-label={`Copy ${link.label} link`}
              onClick={() => void page.copyLink(link)}
            >
              {state.copied === `link:${link.label}` ? (
                <Check aria-hidden className="size-4" />
              ) : (
                <Copy aria-hidden className="size-4" />
              )}
            </button>
            <button
              type="button"
              className={iconButton}
              aria-label={`Show ${link.label} QR code`}
              onClick={() => setQrLink(link)}
            >
              <QrCode aria-hidden className="size-4" />
            </button>
            <button
              type="button"
              className={plainButton}
              aria-label={`Copy ${link.label} WhatsApp invitation`}
              onClick={() => void page.copyInvite(link)}
            >
              {state.copied === `invite:${link.label}` ? (
                <Check aria-hidden className="mr-1 inline size-4" />
              ) : (
                <MessageSquareShare aria-hidden className="mr-1 inline size-4" />
              )}
              Copy invite
            </button>
          </li>
        ))}
      </ul>
      {qrLink !== null && (
        <ShareQrDialog
          open
          onOpenChange={(open) => {
            if (!open) setQrLink(null);
          }}
          label={qrLink.label}
          url={qrLink.url}
          localRoomAddress={room.transport === "local" ? room.localAddress : undefined}
        />
      )}
    </section>
  );
}
