import { useStoredMediaUrl } from "../../lib/useStoredMedia";
import type { OutputSettings } from "../../stores/outputsStore";

// The background picture or looping video behind everything, darkened by a 45 % black veil.
export function StageMedia({ look }: { look: OutputSettings }) {
  const url = useStoredMediaUrl(look.backgroundMedia?.mediaKey);
  if (url === null) return null;
  return (
    <div className="pointer-events-none absolute inset-0" data-testid="stage-media">
      {look.backgroundMediaType === "video" ? (
        <video
          src={url}
          className="h-full w-full object-cover"
          autoPlay
          muted
          loop
          playsInline
        />
      ) : (
        <img src={url} alt="" className="h-full w-full object-cover" />
      )}
      <div className="absolute inset-0 bg-black" style={{ opacity: 0.45 }} />
    </div>
  );
}
