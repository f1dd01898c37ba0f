// The programmes of this window: the store wired to the clock and the workspace rules, the
// hooks through which pages list them, and the time helpers every timing page uses.
import { useMemo } from "react";
import { useAccount } from "../components/account/useAccount";
import { activeWorkspaceId, canEditProgramme } from "../lib/workspaceRights";
import { isVisibleInWorkspace } from "../lib/workspaceRoles";
import { useAccountSession } from "./accountSession";
import { createProgrammeStore } from "./programmeEngine";
import type { Programme } from "./programmeModel";
import { useStartedStore } from "./useStartedStore";

export {
  addDays,
  addSecondsToClock,
  clockWithDayOffset,
  currentClockTime,
  formatDurationClock,
  formatDurationShort,
  formatLongDate,
  formatVariance,
  isInPast,
  localDateTime,
  parseDuration,
  todayDate,
  type ClockWithDayOffset,
} from "../lib/programmeTime";
export { canEditProgramme } from "../lib/workspaceRights";
export {
  PROGRAMME_REMOVED_EVENT,
  PROGRAMMES_STORAGE_KEY,
  type ProgrammeActions,
  type ProgrammeDraft,
} from "./programmeEngine";
export {
  DEFAULT_PROGRAMME_NAME,
  pacePolicies,
  programmeStatuses,
  programmeTotalSeconds,
  type PacePolicy,
  type Programme,
  type ProgrammeItem,
  type ProgrammeItemDraft,
  type ProgrammeStatus,
} from "./programmeModel";

const store = createProgrammeStore({
  now: () => Date.now(),
  random: () => Math.random(),
  canEdit: canEditProgramme,
});

export const programmeStore = store.actions;
export const ensureProgrammesLoaded = (): void => store.ensureLoaded();
export const subscribeProgrammes = (listener: () => void): (() => void) =>
  store.subscribe(listener);
export const getProgrammes = (): readonly Programme[] => store.getProgrammes();
export const getProgramme = (id: string): Programme | undefined => store.getProgramme(id);
export const replaceProgrammes = (list: readonly Programme[]): void =>
  store.replaceProgrammes(list);

function useAllProgrammes(): readonly Programme[] {
  return useStartedStore(subscribeProgrammes, getProgrammes, ensureProgrammesLoaded);
}

const visibleIn = (programmes: readonly Programme[], workspace: string | null) =>
  programmes.filter((programme) => isVisibleInWorkspace(programme.syncOrganisationId, workspace));

// The programmes visible in the active workspace, in store order, for readers outside a page.
export const getVisibleProgrammes = (): readonly Programme[] =>
  visibleIn(getProgrammes(), activeWorkspaceId());

// The same for pages, following the account gate's mode and every change of the stored session.
export function useProgrammes(): readonly Programme[] {
  const programmes = useAllProgrammes();
  const { mode } = useAccount();
  const session = useAccountSession();
  const workspace = mode === "authenticated" ? (session?.organisationId ?? null) : null;
  return useMemo(() => visibleIn(programmes, workspace), [programmes, workspace]);
}

export function useProgramme(id: string): Programme | undefined {
  const programmes = useProgrammes();
  return programmes.find((programme) => programme.id === id);
}
