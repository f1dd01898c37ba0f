import { useEffect, useState } from "react";
import { clockSizeUnits, type ClockSize } from "../../stores/outputsStore";
import { tint } from "./stageLayout";

interface StageClockProps {
  size: ClockSize;
  colour: string;
  canvasBackground: string;
  // Which side of the digits the box sits on, so its gap faces them.
  side: "above" | "below";
}

const REFRESH_MS = 1000;

// The device's date and time of day in the page's own locale, refreshed every second.
export function StageClock({ size, colour, canvasBackground, side }: StageClockProps) {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    const refresh = setInterval(() => setNow(new Date()), REFRESH_MS);
    return () => clearInterval(refresh);
  }, []);
  const box = clockSizeUnits[size];
  return (
    <div
      data-testid="stage-clock"
      className="rounded-xl border uppercase shadow-lg backdrop-blur-md"
      style={{
        color: colour,
        borderColor: tint(colour, 58),
        backgroundColor: tint(canvasBackground, 76),
        padding: `${box.paddingY}cqh ${box.paddingX}cqw`,
        [side === "above" ? "marginBottom" : "marginTop"]: "2.5cqh",
        lineHeight: 1.15,
      }}
    >
      <div style={{ fontSize: `${box.date}cqh`, opacity: 0.8 }}>
        {now.toLocaleDateString(undefined, {
          weekday: "short",
          day: "numeric",
          month: "short",
          year: "numeric",
        })}
      </div>
      <div className="font-bold tabular-nums" style={{ fontSize: `${box.time}cqh` }}>
        {now.toLocaleTimeString(undefined, {
          hour: "2-digit",
          minute: "2-digit",
          second: "2-digit",
        })}
      </div>
    </div>
  );
}
