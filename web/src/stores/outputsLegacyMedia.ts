// Logos and backgrounds that an earlier release kept inside each output as data URLs
// (`brandLogoDataUrl`, `backgroundMediaDataUrl` with `backgroundMediaType`), as copied by the
// stored-key migration or carried by a backup. Loading moves them into the media store and the
// output then names them by key; until the move ends the lasting record keeps them, so a window
// closed halfway loses nothing.
import { importDataUrl } from "../lib/dataUrlMedia";
import type { MediaStore } from "../lib/mediaStore";
import {
  backgroundMediaTypes,
  STAGE_DISPLAY_ID,
  type BackgroundMediaType,
  type Output,
  type OutputSettings,
} from "./outputsModel";
import { BACKGROUND_MEDIA_TYPES, isRecord, LOGO_MEDIA_TYPES } from "./outputsNormalise";

// The longest data URLs the earlier release stored.
const LOGO_DATA_URL_MAX_LENGTH = 2_100_000;
const BACKGROUND_DATA_URL_MAX_LENGTH = 4_500_000;

export interface LegacyOutputMedia {
  brandLogoDataUrl?: string;
  backgroundMediaDataUrl?: string;
  backgroundMediaType?: unknown;
}

type ImportedMedia = Partial<
  Pick<OutputSettings, "brandLogo" | "backgroundMedia" | "backgroundMediaType">
>;

function legacyFieldsOf(settings: unknown): LegacyOutputMedia | null {
  if (!isRecord(settings)) return null;
  const { brandLogoDataUrl, backgroundMediaDataUrl, backgroundMediaType } = settings;
  const found: LegacyOutputMedia = {};
  if (typeof brandLogoDataUrl === "string") found.brandLogoDataUrl = brandLogoDataUrl;
  if (typeof backgroundMediaDataUrl === "string")
    Object.assign(found, { backgroundMediaDataUrl, backgroundMediaType });
  return Object.keys(found).length > 0 ? found : null;
}

// The data URLs of each stored list of outputs, by output id (an output without one is the
// built-in output, as normalising says). A later list wins for the same output: pass the
// lasting record first and the live state, which the held outputs come from, after it.
export function findLegacyOutputMedia(
  ...lists: readonly unknown[]
): Map<string, LegacyOutputMedia> {
  const found = new Map<string, LegacyOutputMedia>();
  for (const list of lists) {
    if (!Array.isArray(list)) continue;
    for (const output of list) {
      if (!isRecord(output)) continue;
      const fields = legacyFieldsOf(output.settings);
      if (fields === null) continue;
      const id = typeof output.id === "string" && output.id !== "" ? output.id : STAGE_DISPLAY_ID;
      found.set(id, { ...found.get(id), ...fields });
    }
  }
  return found;
}

// The media of one output that could be imported; what could not is left out, and so dropped.
export async function importLegacyOutputMedia(
  legacy: LegacyOutputMedia,
  store: Pick<MediaStore, "put">,
): Promise<ImportedMedia> {
  const imported: ImportedMedia = {};
  const logo = await importDataUrl(
    legacy.brandLogoDataUrl,
    LOGO_MEDIA_TYPES,
    LOGO_DATA_URL_MAX_LENGTH,
    store,
  );
  if (logo !== null) imported.brandLogo = logo;
  const type = legacy.backgroundMediaType;
  if (backgroundMediaTypes.includes(type as BackgroundMediaType)) {
    const backgroundType = type as BackgroundMediaType;
    const background = await importDataUrl(
      legacy.backgroundMediaDataUrl,
      BACKGROUND_MEDIA_TYPES[backgroundType],
      BACKGROUND_DATA_URL_MAX_LENGTH,
      store,
    );
    if (background !== null) {
      imported.backgroundMedia = background;
      imported.backgroundMediaType = backgroundType;
    }
  }
  return imported;
}

// The outputs with the imported media in their empty places, or null when none was taken. An
// output whose operator chose new media in the meantime keeps that.
export function withImportedMedia(
  outputs: readonly Output[],
  imported: ReadonlyMap<string, ImportedMedia>,
): Output[] | null {
  let taken = false;
  const next = outputs.map((output) => {
    const media = imported.get(output.id);
    if (media === undefined) return output;
    const settings = { ...output.settings };
    if (media.brandLogo && settings.brandLogo === null) settings.brandLogo = media.brandLogo;
    if (media.backgroundMedia && settings.backgroundMedia === null) {
      settings.backgroundMedia = media.backgroundMedia;
      settings.backgroundMediaType = media.backgroundMediaType ?? null;
    }
    if (
      settings.brandLogo === output.settings.brandLogo &&
      settings.backgroundMedia === output.settings.backgroundMedia
    )
      return output;
    taken = true;
    return { ...output, settings };
  });
  return taken ? next : null;
}

// A lasting record that still carries the data URLs waiting to be imported, in the places that
// are still empty: a newer choice of the operator is never stored beside an older file.
export function withLegacyFields<T extends { id: string; settings: OutputSettings }>(
  records: readonly T[],
  waiting: ReadonlyMap<string, LegacyOutputMedia>,
): readonly T[] {
  return records.map((record) => {
    const legacy = waiting.get(record.id);
    if (legacy === undefined) return record;
    const { brandLogoDataUrl, ...background } = legacy;
    const settings: OutputSettings & LegacyOutputMedia = { ...record.settings };
    if (brandLogoDataUrl !== undefined && settings.brandLogo === null)
      settings.brandLogoDataUrl = brandLogoDataUrl;
    if (background.backgroundMediaDataUrl !== undefined && settings.backgroundMedia === null)
      Object.assign(settings, background);
    return { ...record, settings };
  });
}
