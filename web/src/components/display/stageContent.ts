// What a stage canvas shows, worked out from the output's source: the main timer with the live
// programme, or one room timer. The drawing itself lives in StageCanvas.
import type { LiveSession } from "../../stores/liveSessionStore";
import { currentItem, nextUpcomingItem } from "../../stores/liveSessionStore";
import type { DisplayMode, TimerColour, TimerState } from "../../stores/timerStore";
import type { OutputSource } from "../../stores/outputsStore";
import { roomColour, type RoomTimerView } from "../../stores/roomTimerStore";

export type { RoomTimerView } from "../../stores/roomTimerStore";

export interface StageContent {
  remaining: number;
  colour: TimerColour;
  message: string;
  displayMode: DisplayMode;
  programmeName: string | null;
  currentTitle: string | null;
  nextTitle: string | null;
}

export interface MainTimerReading {
  remaining: number;
  state: TimerState;
  colour: TimerColour;
  message: string;
  displayMode?: DisplayMode;
}

export function roomStageContent(room: RoomTimerView): StageContent {
  return {
    remaining: room.remaining,
    colour: roomColour(room.remaining, room.state),
    message: room.name,
    displayMode: "timer",
    programmeName: room.name,
    currentTitle: room.name,
    nextTitle: null,
  };
}

export function mainStageContent(
  timer: MainTimerReading,
  session: LiveSession | null,
): StageContent {
  return {
    remaining: timer.remaining,
    colour: timer.state === "overtime" ? "red" : timer.colour,
    message: timer.message,
    displayMode: timer.displayMode ?? "timer",
    programmeName: session?.programmeName ?? null,
    currentTitle: session ? (currentItem(session)?.title ?? null) : null,
    nextTitle: session ? (nextUpcomingItem(session)?.title ?? null) : null,
  };
}

// Null when the output shows a room that no longer exists.
export function stageContentFor(
  source: OutputSource,
  timer: MainTimerReading,
  session: LiveSession | null,
  rooms: readonly RoomTimerView[],
): StageContent | null {
  if (source.kind === "main") return mainStageContent(timer, session);
  const room = rooms.find((candidate) => candidate.id === source.roomId);
  return room ? roomStageContent(room) : null;
}

// Which of the stage canvas's three faces is drawn.
export type StageFace = "black" | "identify" | "message" | "timer";

export function stageFace(black: boolean, identifying: boolean, content: StageContent): StageFace {
  if (black) return "black";
  if (identifying) return "identify";
  if (content.displayMode === "message" && content.message !== "") return "message";
  return "timer";
}

export function pulses(colour: TimerColour, pulseOn: boolean): boolean {
  return pulseOn && (colour === "amber-pulse" || colour === "red");
}
