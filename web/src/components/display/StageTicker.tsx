import { messageTextHeight, tickerPassSeconds, type OutputSettings } from "../../stores/outputsStore";
import { tint } from "./stageLayout";

interface StageTickerProps {
  message: string;
  look: OutputSettings;
}

// The message running across one edge of the canvas, one pass per ticker-speed period.
export function StageTicker({ message, look }: StageTickerProps) {
  const innerEdge = look.tickerPosition === "top" ? "borderBottom" : "borderTop";
  return (
    <div
      data-testid="stage-ticker"
      className="w-full shrink-0 overflow-hidden whitespace-nowrap"
      style={{
        [innerEdge]: `1px solid ${tint(look.foreground, 14)}`,
        backgroundColor: tint(look.foreground, 12),
        padding: "1.2cqh 0",
      }}
    >
      <span
        className="koravent-stage-ticker font-semibold uppercase"
        style={{
          fontSize: `${messageTextHeight[look.messageSize]}cqh`,
          letterSpacing: "0.2em",
          lineHeight: 1.2,
          animationDuration: `${tickerPassSeconds[look.tickerSpeed]}s`,
        }}
      >
        {message}
      </span>
    </div>
  );
}
