import { useStoredMediaUrl } from "../../lib/useStoredMedia";
import type { OutputSettings } from "../../stores/outputsStore";
import { tint } from "./stageLayout";

interface StageHeaderProps {
  look: OutputSettings;
  programmeName: string | null;
  nextTitle: string | null;
}

const FALLBACK_BRAND = "KORAVENT";

export function hasStageHeader(look: OutputSettings): boolean {
  return look.showProgrammeInfo || look.showBrandLabel || look.brandLogo !== null;
}

// The band with logo, brand and programme on the left and the next item on the right.
export function StageHeader({ look, programmeName, nextTitle }: StageHeaderProps) {
  const logoUrl = useStoredMediaUrl(look.brandLogo?.mediaKey);
  const programme = look.showProgrammeInfo ? programmeName : null;
  const next = look.showProgrammeInfo ? nextTitle : null;
  return (
    <header
      data-testid="stage-header"
      className="flex w-full shrink-0 items-center justify-between gap-[3cqw]"
      style={{
        minHeight: "12cqh",
        padding: "2cqh 4cqw",
        borderBottom: `1px solid ${tint(look.foreground, 14)}`,
        backgroundColor: tint(look.foreground, 6),
      }}
    >
      <div className="flex min-w-0 items-center gap-[2cqw]">
        {logoUrl !== null && (
          <img
            src={logoUrl}
            alt=""
            className="object-contain"
            style={{ maxHeight: "8cqh", maxWidth: "16cqw" }}
          />
        )}
        <div className="min-w-0">
          {look.showBrandLabel && (
            <div
              className="font-bold uppercase"
              style={{ fontSize: "2.4cqh", letterSpacing: "0.24em", opacity: 0.8 }}
            >
              {look.brandLabel || FALLBACK_BRAND}
            </div>
          )}
          {programme && (
            <div className="uppercase" style={{ fontSize: "1.8cqh", opacity: 0.45 }}>
              {programme}
            </div>
          )}
        </div>
      </div>
      {next && (
        <div className="min-w-0 text-right">
          <div className="uppercase" style={{ fontSize: "1.6cqh", opacity: 0.4 }}>
            Next
          </div>
          <div
            className="truncate"
            style={{ fontSize: "2.8cqh", opacity: 0.8, maxWidth: "44cqw" }}
          >
            {next}
          </div>
        </div>
      )}
    </header>
  );
}
