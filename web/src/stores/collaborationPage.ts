// The collaboration page's state and everything the operator does there: open, start, replace
// and end a room, its own media socket with the page's snapshots, the device list, decisions,
// sharing and the team chat. Host, account, sockets, clock and stores come in, so every path can
// be driven exactly; the page only renders this and wires it.
import type { AccountSession } from "./accountSession";
import type { ActivityCategory } from "./activityLog";
import type { InboxDecision, MediaInbox } from "./mediaInbox";
import { createListeners } from "./storeCore";
import { cloudFailureText } from "../lib/failureText";
import { createPageRoomSocket } from "../lib/pageRoomSocket";
import type { OperationalMessage, ProgrammeReorderRequest, TimingRequest } from "../lib/protocol";
import { relayUrlRefusal } from "../lib/relayAddress";
import {
  ACTIVE_CLOUD_ROOM_KEY,
  isRoomDescriptor,
  readStoredCloudRoom,
  type BridgeStatus,
  type RoomDescriptor,
  type SnapshotSenderClaim,
} from "../lib/room";
import type { RoomStateSources } from "../lib/roomBridge";
import type { RoomSocket } from "../lib/roomSocket";
import { carryOutReorderDecision, carryOutTimingDecision } from "../lib/roomDecisions";
import { invitationText, type RoleLink } from "../lib/roomLinks";
import { ofRoom, readOperationalMessage, readTimingRequest } from "../lib/roomRecords";
import type { RoomClock } from "../lib/roomSender";
import {
  buildRoomSnapshot,
  fitSnapshotFrame,
  sameSnapshotMark,
  snapshotMark,
  unseenSnapshotMark,
} from "../lib/roomSnapshot";
import { removeSession, writeSession } from "../lib/storage";

export const DESKTOP_ONLY_ROOMS =
  "Collaboration rooms can only be hosted by the Koravent desktop app.";
export const SIGN_IN_TO_START = "Sign in to use collaboration.";
export const SIGN_IN_TO_REPLACE = "Sign in to replace an internet collaboration room.";
export const ENTER_RELAY_URL = "Enter the HTTPS address of your Koravent relay.";
export const END_NEEDS_CONNECTION =
  "Koravent is reconnecting. Wait until the room shows Chat online, then end it again so every phone link can be disabled securely.";
export const SOCKET_OPEN_FAILED =
  "Koravent could not open the collaboration connection. Check the network mode and try again.";
export const TIMER_NOT_CHANGED =
  "The collaboration connection is unavailable. The timer was not changed.";
export const PROGRAMME_NOT_CHANGED =
  "The collaboration connection is unavailable. The programme was not changed.";
export const ORDER_NO_LONGER_FITS =
  "That programme order can no longer be applied because the live event changed.";
export const COPY_FAILED = "Koravent could not copy the link. Select and copy it manually.";

export const COPIED_FOR_MS = 1_800;
export const DEVICES_EVERY_MS = 2_000;
export const SESSION_ENDED_GRACE_MS = 150;
export const CHAT_LIMIT = 20;
export const DRAFT_LIMIT = 280;

export type NetworkMode = "local" | "cloud";

export interface DeviceEntry {
  deviceId: string;
  role: string;
  lastSeenAtMs: number;
}

export interface CollaborationPageState {
  room: RoomDescriptor | null;
  mode: NetworkMode;
  relayUrl: string;
  busy: boolean;
  error: string;
  endDialogOpen: boolean;
  // Which copy button shows its check mark: "link:<label>" or "invite:<label>".
  copied: string | null;
  heldRequest: TimingRequest | null;
  connected: boolean;
  status: BridgeStatus;
  devices: readonly DeviceEntry[];
  chat: readonly OperationalMessage[];
  draft: string;
  online: boolean;
  lastOpenAt: number | null;
  lastCheckAt: number | null;
  // The relay confirmed this room gone: ending it then only forgets it.
  roomLost: boolean;
}

export interface CollaborationPageSources extends RoomStateSources {
  isDesktopHost(): boolean;
  invoke(command: string, args?: object): Promise<unknown>;
  getValidSession(): Promise<AccountSession | null>;
  openSocket(url: string): RoomSocket;
  clock: RoomClock;
  deviceId: string;
  newId(): string;
  inbox: MediaInbox;
  log(category: ActivityCategory, action: string, detail: string, actor: string): void;
  announceRoom(room: RoomDescriptor | null): void;
  announceRoomStatus(status: BridgeStatus): void;
  claim: SnapshotSenderClaim;
  writeClipboard(text: string): Promise<void>;
  confirm(question: string): boolean;
  isOnline(): boolean;
  defaultRelayUrl: string;
}

const byNewest = (devices: readonly DeviceEntry[]) =>
  [...devices].sort((a, b) => b.lastSeenAtMs - a.lastSeenAtMs);

function readDevices(value: unknown): DeviceEntry[] | null {
  if (!Array.isArray(value)) return null;
  return value.filter(
    (entry): entry is DeviceEntry =>
      typeof entry === "object" &&
      entry !== null &&
      typeof entry.deviceId === "string" &&
      typeof entry.role === "string" &&
      typeof entry.lastSeenAtMs === "number",
  );
}

export function createCollaborationPage(sources: CollaborationPageSources) {
  const { clock, inbox } = sources;
  const { subscribe, notify } = createListeners();
  let state: CollaborationPageState = {
    room: null,
    mode: "cloud",
    relayUrl: sources.defaultRelayUrl,
    busy: false,
    error: "",
    endDialogOpen: false,
    copied: null,
    heldRequest: null,
    connected: false,
    status: "reconnecting",
    devices: [],
    chat: [],
    draft: "",
    online: sources.isOnline(),
    lastOpenAt: null,
    lastCheckAt: null,
    roomLost: false,
  };
  let lastMark = unseenSnapshotMark;
  let cancelCopied: (() => void) | null = null;
  let cancelDevicePoll: (() => void) | null = null;
  let disposed = false;

  function set(next: Partial<CollaborationPageState>) {
    state = { ...state, ...next };
    notify();
  }

  const socket = createPageRoomSocket({
    openSocket: sources.openSocket,
    clock,
    deviceId: sources.deviceId,
    claim: sources.claim,
    snapshotFrame(room, frameOf) {
      const snapshot = buildRoomSnapshot("page", {
        sessionId: room.sessionId,
        now: clock.now(),
        timer: sources.timer.snapshot(),
        session: sources.liveSession.get(),
        quiz: sources.quiz(),
        pendingRequests: state.heldRequest === null ? [] : [state.heldRequest],
        recentMessages: state.chat,
      });
      return fitSnapshotFrame(snapshot, (fitted) =>
        frameOf({ type: "snapshot", snapshot: fitted }),
      );
    },
    openChanged(open) {
      set(open ? { connected: true, lastOpenAt: clock.now() } : { connected: false });
    },
    openFailed() {
      set({ error: SOCKET_OPEN_FAILED });
    },
    roomLost: (room) => page.roomLost(room.sessionId),
    received,
  });

  // The held request leaves once the window has decided it, wherever that happened.
  function holdUndecided(request: TimingRequest | null) {
    const held = request !== null && inbox.decisionFor(request.id) === undefined ? request : null;
    if (held === state.heldRequest) return;
    set({ heldRequest: held });
    socket.snapshotDue();
  }

  function received(payload: { type: string } & Record<string, unknown>) {
    switch (payload.type) {
      case "request-snapshot":
        socket.snapshotDue();
        return;
      case "timing-request": {
        const request = readTimingRequest(payload.request);
        if (request === null) return;
        inbox.receiveTimingRequest(request);
        holdUndecided(request);
        return;
      }
      case "timing-decision":
        if (state.heldRequest !== null && payload.requestId === state.heldRequest.id) {
          holdUndecided(null);
        }
        return;
      case "operational-message": {
        const message = readOperationalMessage(payload.message);
        if (message === null || message.sessionId !== state.room?.sessionId) return;
        if (!state.chat.some((entry) => entry.id === message.id)) {
          set({ chat: [...state.chat, message].slice(-CHAT_LIMIT) });
          socket.snapshotDue();
        }
        if (message.sentBy.deviceId !== sources.deviceId) inbox.receiveMessage(message);
        return;
      }
      case "programme-reorder-request":
        inbox.receiveReorderRequest(payload.request);
        return;
      case "snapshot":
        inbox.receiveSnapshotItems(payload.snapshot, sources.deviceId);
        return;
      default:
        return;
    }
  }

  const stopInboxWatch = inbox.subscribe(() => holdUndecided(state.heldRequest));

  function pollDevices(room: RoomDescriptor) {
    cancelDevicePoll?.();
    cancelDevicePoll = null;
    if (room.transport !== "local" || !sources.isDesktopHost()) return;
    const poll = () => {
      if (state.room !== room || disposed) return;
      sources.invoke("list_collaboration_devices").then(
        (value) => {
          const devices = readDevices(value);
          if (devices !== null && state.room === room) set({ devices: byNewest(devices) });
        },
        () => {
          // The last list stays; the next poll may answer.
        },
      );
      cancelDevicePoll = clock.after(DEVICES_EVERY_MS, poll);
    };
    poll();
  }

  function useRoom(room: RoomDescriptor | null, extra: Partial<CollaborationPageState> = {}) {
    cancelDevicePoll?.();
    cancelDevicePoll = null;
    // Nothing of another room's chat or requests stays in view or in the snapshots.
    const chat = room === null ? [] : ofRoom(state.chat, room.sessionId);
    const held = state.heldRequest;
    const heldRequest = room !== null && held?.sessionId === room.sessionId ? held : null;
    inbox.keepRoom(room?.sessionId ?? null);
    set({ room, devices: [], connected: false, roomLost: false, chat, heldRequest, ...extra });
    socket.setRoom(room);
    if (room !== null) pollDevices(room);
  }

  function storeCloudRoom(room: RoomDescriptor) {
    if (room.transport === "cloud") writeSession(ACTIVE_CLOUD_ROOM_KEY, JSON.stringify(room));
  }

  async function createCloudRoom(relayUrl: string, session: AccountSession) {
    const refusal = relayUrlRefusal(relayUrl);
    if (refusal !== null) throw refusal;
    const room = await sources.invoke("create_cloud_collaboration_room", {
      relayUrl,
      creationKey: session.accessToken,
      organisationId: session.organisationId,
      feature: "collaboration",
    });
    if (!isRoomDescriptor(room)) throw "relay returned an invalid room descriptor";
    return room;
  }

  async function startLocalRoom() {
    const room = await sources.invoke("start_collaboration_room");
    if (!isRoomDescriptor(room)) throw "no collaboration room";
    return room;
  }

  function announce(room: RoomDescriptor) {
    sources.announceRoom(room);
    sources.announceRoomStatus("reconnecting");
  }

  // Runs one busy step: its failure shows as the page's error.
  async function busyWith(step: () => Promise<void>) {
    set({ busy: true, error: "" });
    try {
      await step();
    } catch (failure) {
      set({ error: cloudFailureText(failure) });
    } finally {
      set({ busy: false });
    }
  }

  const page = {
    getState: (): CollaborationPageState => state,
    subscribe,

    // The running local room, else the stored cloud room; nothing is started.
    async open() {
      if (!sources.isDesktopHost()) return;
      try {
        const local = await sources.invoke("get_collaboration_room");
        if (disposed) return;
        if (isRoomDescriptor(local)) {
          useRoom(local, { mode: "local" });
          sources.announceRoom(local);
          return;
        }
        const stored = readStoredCloudRoom();
        if (stored === null || stored.transport !== "cloud") {
          removeSession(ACTIVE_CLOUD_ROOM_KEY);
          return;
        }
        useRoom(stored, { mode: "cloud" });
        sources.announceRoom(stored);
      } catch {
        removeSession(ACTIVE_CLOUD_ROOM_KEY);
      }
    },

    setMode: (mode: NetworkMode) => set({ mode }),
    setRelayUrl: (relayUrl: string) => set({ relayUrl }),
    setDraft: (draft: string) => set({ draft: draft.slice(0, DRAFT_LIMIT) }),
    // A room the relay confirmed lost stays unavailable, whatever a retrying bridge says.
    setStatus: (status: BridgeStatus) => set({ status: state.roomLost ? "unavailable" : status }),
    // The relay's final answer for the current room: shown as unavailable, and End forgets it.
    roomLost(sessionId: string) {
      if (state.room?.sessionId !== sessionId || state.roomLost) return;
      // No retry can bring the room back.
      socket.dispose();
      set({ roomLost: true, status: "unavailable", connected: false });
    },
    setOnline: (online: boolean) => set({ online }),
    runConnectionCheck: () => set({ online: sources.isOnline(), lastCheckAt: clock.now() }),
    openEndDialog: () => set({ endDialogOpen: true, error: "" }),
    closeEndDialog: () => set({ endDialogOpen: false }),

    start: () => {
      if (!sources.isDesktopHost()) {
        set({ error: DESKTOP_ONLY_ROOMS });
        return Promise.resolve();
      }
      return busyWith(async () => {
        const session = await sources.getValidSession();
        if (session === null) throw SIGN_IN_TO_START;
        let room: RoomDescriptor;
        if (state.mode === "cloud") {
          const relayUrl = state.relayUrl.trim();
          if (relayUrl === "") throw ENTER_RELAY_URL;
          room = await createCloudRoom(relayUrl, session);
          storeCloudRoom(room);
        } else {
          room = await startLocalRoom();
        }
        useRoom(room, { status: "reconnecting" });
        announce(room);
      });
    },

    // A new room with new links in place of one that can no longer be reached. A local start
    // hands back the running room, so the old one is stopped first.
    replace: () => {
      const previous = state.room;
      if (!sources.isDesktopHost() || previous === null) return Promise.resolve();
      return busyWith(async () => {
        const session = await sources.getValidSession();
        if (session === null) throw SIGN_IN_TO_REPLACE;
        let room: RoomDescriptor;
        if (previous.transport === "cloud") {
          room = await createCloudRoom(state.relayUrl.trim() || sources.defaultRelayUrl, session);
          storeCloudRoom(room);
        } else {
          await sources.invoke("stop_collaboration_room");
          room = await startLocalRoom();
        }
        useRoom(room, { chat: [], heldRequest: null, status: "reconnecting" });
        announce(room);
      });
    },

    end: () => {
      const room = state.room;
      if (room === null) return Promise.resolve();
      return busyWith(async () => {
        if (room.transport === "local") {
          await sources.invoke("stop_collaboration_room");
        } else if (socket.send({ type: "session-ended" })) {
          await new Promise<void>((resolve) => clock.after(SESSION_ENDED_GRACE_MS, resolve));
        } else if (!state.roomLost) {
          throw END_NEEDS_CONNECTION;
        }
        removeSession(ACTIVE_CLOUD_ROOM_KEY);
        useRoom(null, { chat: [], heldRequest: null, endDialogOpen: false });
        sources.announceRoom(null);
        sources.log(
          "collaboration",
          "Collaboration room ended",
          "All active room links were disabled.",
          "Operator",
        );
      });
    },

    // The timer, the live programme or the quiz may have changed.
    stateChanged() {
      const mark = snapshotMark(
        sources.timer.snapshot(),
        sources.liveSession.get(),
        sources.quiz(),
      );
      if (sameSnapshotMark(mark, lastMark)) return;
      lastMark = mark;
      socket.snapshotDue();
    },

    decideTiming(request: TimingRequest, decision: InboxDecision) {
      if (state.room === null || !socket.isOpen()) {
        set({ error: TIMER_NOT_CHANGED });
        return;
      }
      carryOutTimingDecision(decisionSources(state.room.sessionId), request, decision);
    },

    decideReorder(request: ProgrammeReorderRequest, decision: InboxDecision) {
      if (state.room === null || !socket.isOpen()) {
        set({ error: PROGRAMME_NOT_CHANGED });
        return;
      }
      const outcome = carryOutReorderDecision(
        decisionSources(state.room.sessionId),
        request,
        decision,
      );
      if (outcome === "stale") set({ error: ORDER_NO_LONGER_FITS });
    },

    async copyLink(link: RoleLink) {
      await copy(`link:${link.label}`, link.url);
    },

    async copyInvite(link: RoleLink) {
      if (state.room !== null) await copy(`invite:${link.label}`, invitationText(state.room, link));
    },

    async revoke(device: DeviceEntry) {
      if (!sources.confirm(`Revoke this ${device.role} device? It will lose access immediately.`)) {
        return;
      }
      try {
        await sources.invoke("revoke_collaboration_device", { deviceId: device.deviceId });
        set({ devices: state.devices.filter((entry) => entry.deviceId !== device.deviceId) });
      } catch (failure) {
        set({ error: cloudFailureText(failure) });
      }
    },

    sendMessage() {
      const text = state.draft.trim();
      const room = state.room;
      if (text === "" || room === null) return;
      const sent = socket.send({
        type: "operational-message",
        message: {
          id: sources.newId(),
          sessionId: room.sessionId,
          programmeItemId: null,
          text,
          urgent: false,
          requiresAcknowledgement: false,
          sentBy: { deviceId: sources.deviceId, displayName: "Operator", role: "media" },
          sentAtMs: clock.now(),
        },
      });
      if (sent) set({ draft: "" });
    },

    dispose() {
      disposed = true;
      stopInboxWatch();
      cancelCopied?.();
      cancelDevicePoll?.();
      socket.dispose();
    },
  };

  function decisionSources(sessionId: string) {
    return {
      inbox,
      sessionId,
      adjustTimer: (seconds: number) => sources.timer.adjust(seconds),
      reorderUpcoming: (ids: readonly string[]) => sources.liveSession.reorderUpcoming(ids),
      log: sources.log,
      sendDecision(payload: Parameters<typeof socket.send>[0]) {
        socket.send(payload);
        socket.snapshotDue();
      },
    };
  }

  async function copy(key: string, text: string) {
    try {
      await sources.writeClipboard(text);
    } catch {
      set({ error: COPY_FAILED });
      return;
    }
    cancelCopied?.();
    // A copy that worked leaves no word of an earlier failed one.
    set(state.error === COPY_FAILED ? { copied: key, error: "" } : { copied: key });
    cancelCopied = clock.after(COPIED_FOR_MS, () => set({ copied: null }));
  }

  return page;
}

export type CollaborationPage = ReturnType<typeof createCollaborationPage>;
