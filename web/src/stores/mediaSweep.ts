// The media store keeps the file of every logo, background and opening screen ever chosen, so
// the main window's start removes those that no stored state names any more. A file younger
// than a day is kept: it may be one another window has just stored and not yet named.
import { currentWindowLabel } from "../lib/host";
import { mediaStore, type MediaStore } from "../lib/mediaStore";
import { localKeys, parseJson, readLocal } from "../lib/storage";
import { OUTPUTS_LIVE_STORAGE_KEY, OUTPUTS_STORAGE_KEY } from "./outputsEngine";
import type { OutputsState } from "./outputsModel";
import { normaliseOutputsState } from "./outputsNormalise";
import { isQuizStateKey } from "./quizKeys";
import { normaliseQuizState } from "./quizNormalise";
import { once } from "./storeCore";

export const UNUSED_MEDIA_AGE_MS = 24 * 60 * 60 * 1000;

const read = (key: string) => parseJson(readLocal(key));

function outputsMediaKeys(state: OutputsState | null): string[] {
  return (state?.outputs ?? []).flatMap(({ settings }) =>
    [settings.brandLogo, settings.backgroundMedia].flatMap((media) => media?.mediaKey ?? []),
  );
}

// The media keys that the stored outputs (lasting record and live state) and the stored quiz
// of every account name, read as their stores would read them.
export function referencedMediaKeys(): Set<string> {
  const keys = [
    ...outputsMediaKeys(normaliseOutputsState({ outputs: read(OUTPUTS_STORAGE_KEY) })),
    ...outputsMediaKeys(normaliseOutputsState(read(OUTPUTS_LIVE_STORAGE_KEY))),
    ...localKeys()
      .filter(isQuizStateKey)
      .flatMap((key) => normaliseQuizState(read(key)).introMedia?.mediaKey ?? []),
  ];
  return new Set(keys);
}

// Removes the files no stored state names that are more than a day old; resolves to their keys.
export function sweepUnusedMedia(
  now: number,
  store: Pick<MediaStore, "removeWhere"> = mediaStore,
): Promise<string[]> {
  const referenced = referencedMediaKeys();
  return store.removeWhere(
    ({ key, storedAt }) => !referenced.has(key) && now - storedAt > UNUSED_MEDIA_AGE_MS,
  );
}

const sweepOnce = once(() => {
  // A device without IndexedDB has nothing to sweep.
  sweepUnusedMedia(Date.now()).catch(() => undefined);
});

// Once per window, and only in the operator's main window: the desktop window "main", or the
// plain-browser window of the operator pages (which has no label); display windows never sweep.
export function sweepMediaAtMainStart(label: string | null = currentWindowLabel()): void {
  if (label === "main" || label === null) sweepOnce();
}
