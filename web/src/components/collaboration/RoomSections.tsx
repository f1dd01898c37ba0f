// The parts of the collaboration page that only show a room: its connection status, its access
// and the devices that joined it.
import { connectionTiles, deviceCountText, type TileState } from "../../lib/connectionTiles";
import { hostDeviceId } from "../../lib/room";
import { accessHours } from "../../lib/roomLinks";
import { instantTimeIn } from "../../lib/timeOfDay";
import { cn } from "../../lib/utils";
import type { CollaborationPage, CollaborationPageState } from "../../stores/collaborationPage";
import { useSettings } from "../../stores/settingsStore";
import { panelClass, plainButton } from "../consoles/buttons";

const tileLooks: Record<TileState, string> = {
  Ready: "text-primary",
  Check: "text-timer-amber",
  Unavailable: "text-destructive",
};

type SectionProps = { state: CollaborationPageState; page: CollaborationPage };

export function ConnectionStatus({ state, page }: SectionProps) {
  const { timeFormat } = useSettings().settings;
  const room = state.room!;
  const tiles = connectionTiles({
    room,
    status: state.status,
    connected: state.connected,
    online: state.online,
  });
  return (
    <section className={panelClass} aria-label="Connection status">
      <header className="flex flex-wrap items-center justify-between gap-2">
        <h2 className="font-semibold">Connection status</h2>
        <button type="button" className={plainButton} onClick={page.runConnectionCheck}>
          Run connection check
        </button>
      </header>
      <ul className="mt-3 grid gap-3 sm:grid-cols-2 lg:grid-cols-4">
        {tiles.map((tile) => (
          <li key={tile.title} className="rounded-md border p-3" data-testid="connection-tile">
            <p className="text-sm font-medium">{tile.title}</p>
            <p className={cn("text-sm font-semibold", tileLooks[tile.state])}>{tile.state}</p>
            <p className="text-xs text-muted-foreground">{tile.note}</p>
          </li>
        ))}
      </ul>
      <div className="mt-3 flex flex-wrap gap-x-4 text-xs text-muted-foreground">
        <span>
          {state.lastOpenAt === null
            ? "Waiting for the first connection"
            : `Last connected ${instantTimeIn(state.lastOpenAt, timeFormat, true)}`}
        </span>
        {state.lastCheckAt !== null && (
          <span>Check completed {instantTimeIn(state.lastCheckAt, timeFormat)}</span>
        )}
        <span>
          {room.transport === "local"
            ? deviceCountText(state.devices.length)
            : "Connected-device names are intentionally not exposed by the relay"}
        </span>
      </div>
    </section>
  );
}

export function RoomAccess({ state }: { state: CollaborationPageState }) {
  const room = state.room!;
  const local = room.transport === "local";
  return (
    <section className={panelClass} aria-label={local ? "Session PIN" : "Remote room"}>
      <p className="text-sm text-muted-foreground">{local ? "Session PIN" : "Remote room"}</p>
      <p className="font-mono text-4xl font-bold tracking-widest">
        {local ? room.pin : "ANYWHERE"}
      </p>
      <p className="mt-2 text-sm">
        {state.status === "unavailable"
          ? "Previous links disabled"
          : `Expires in ${accessHours(room)} hours`}
      </p>
      <p className="mt-1 break-all text-xs text-muted-foreground">
        {local ? "Host" : "Relay"}: {room.localAddress}
      </p>
    </section>
  );
}

export function DeviceList({ state, page }: SectionProps) {
  const { timeFormat } = useSettings().settings;
  const ownDevice = hostDeviceId();
  return (
    <section className={panelClass} aria-label="Authenticated devices">
      <h2 className="font-semibold">Authenticated devices</h2>
      <p className="text-sm text-muted-foreground">
        {state.devices.length} connected or recently active
      </p>
      {state.devices.length === 0 ? (
        <p className="mt-3 text-sm text-muted-foreground">No participant has authenticated yet.</p>
      ) : (
        <ul className="mt-3 flex flex-col gap-2">
          {state.devices.map((device) => (
            <li
              key={device.deviceId}
              data-testid="room-device"
              className="flex items-center justify-between gap-2 text-sm"
            >
              <span>
                <span className="font-medium">{device.role}</span>{" "}
                <span className="text-muted-foreground">
                  {device.deviceId.slice(0, 8)} · active{" "}
                  {instantTimeIn(device.lastSeenAtMs, timeFormat, true)}
                </span>
              </span>
              {device.deviceId === ownDevice ? (
                <span className="text-xs text-muted-foreground">This host</span>
              ) : (
                <button type="button" className={plainButton} onClick={() => page.revoke(device)}>
                  Revoke
                </button>
              )}
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
