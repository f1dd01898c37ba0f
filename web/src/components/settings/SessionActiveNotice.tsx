// Why a control of the settings page is unavailable while a session is active.
import { TriangleAlert } from "lucide-react";

export function SessionActiveNotice({ text }: { text: string }) {
  return (
    <p className="flex items-center gap-2 text-sm text-amber-600">
      <TriangleAlert aria-hidden className="size-4" />
      {text}
    </p>
  );
}
