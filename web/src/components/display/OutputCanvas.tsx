import { useActiveLiveSession } from "../../stores/liveSessionStore";
import { useSettings } from "../../stores/settingsStore";
import { useTimer } from "../../stores/timerStore";
import { effectiveOutputSettings, outputStore, useOutput } from "../../stores/outputsStore";
import { useRoomTimerViews } from "../../stores/roomTimerStore";
import { CanvasFrame, StageCanvas, type CanvasVariant } from "./StageCanvas";
import { stageContentFor, stageFace } from "./stageContent";

interface OutputCanvasProps {
  outputId?: string;
  variant: CanvasVariant;
}

// One output as its stage screen shows it. It only reads, so any number of windows and
// previews can draw the same output.
export function OutputCanvas({ outputId, variant }: OutputCanvasProps) {
  const { output, identifying } = useOutput(outputId);
  const { settings } = useSettings();
  const timer = useTimer();
  const session = useActiveLiveSession();
  const rooms = useRoomTimerViews();

  const black = !output.enabled || output.blackout;
  const content = stageContentFor(
    output.source,
    { ...timer, displayMode: timer.snapshot.displayMode },
    session,
    rooms,
  );
  if (content === null && !black) return <RoomUnavailable variant={variant} />;

  const look = effectiveOutputSettings(output, settings);
  const place = outputStore.indexOf(output.id);
  return (
    <StageCanvas
      variant={variant}
      face={content === null ? "black" : stageFace(black, identifying, content)}
      look={look}
      content={content ?? emptyContent}
      pulseOn={settings.warningPulse}
      identify={{ label: output.name.toUpperCase(), number: place > 0 ? place : 1 }}
    />
  );
}

const emptyContent = {
  remaining: 0,
  colour: "green",
  message: "",
  displayMode: "timer",
  programmeName: null,
  currentTitle: null,
  nextTitle: null,
} as const;

function RoomUnavailable({ variant }: { variant: CanvasVariant }) {
  return (
    <CanvasFrame variant={variant} face="room-unavailable" style={{ backgroundColor: "#000000" }}>
      <div
        className="flex h-full w-full items-center justify-center text-center"
        style={{ color: "rgba(255, 255, 255, 0.6)", fontSize: "4cqh" }}
      >
        Assigned room is unavailable
      </div>
    </CanvasFrame>
  );
}
