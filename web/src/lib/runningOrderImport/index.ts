// Running-order import for the New Programme menu: `importRunningOrder` reads a chosen document;
// the parsers work on text and values already read.
export { importRunningOrder, type RunningOrderFile } from "./importRunningOrder";
export { parseImportDuration } from "./parseImportDuration";
export { parseRunningOrderLines } from "./parseRunningOrderLines";
export type { ImportOutcome, ImportResult, ImportedItem } from "./importModel";
