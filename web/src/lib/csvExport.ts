// Saving a CSV export: into Downloads through the desktop host's save command, or as a browser
// download. The page shows the one sentence this answers; a native refusal text never reaches
// the operator.
import { downloadFile, fileNameOfPath } from "./exportFile";
import { invoke, isDesktopHost } from "./host";

export interface CsvExport {
  content: string;
  // The desktop save command, which takes the text as `content`.
  command: string;
  // The browser download's name and the status after it.
  fileName: string;
  downloaded: string;
  failed: string;
  // The desktop command's byte limit and the sentence shown instead of calling it above that.
  limit?: { bytes: number; refusal: string };
}

export const CSV_TYPE = "text/csv;charset=utf-8";

export const utf8Length = (text: string): number => new TextEncoder().encode(text).length;

export async function saveCsvExport(csv: CsvExport): Promise<string> {
  try {
    if (!isDesktopHost()) {
      downloadFile(csv.fileName, csv.content, CSV_TYPE);
      return csv.downloaded;
    }
    if (csv.limit !== undefined && utf8Length(csv.content) > csv.limit.bytes) {
      return csv.limit.refusal;
    }
    const path = await invoke<string>(csv.command, { content: csv.content });
    return `Saved in Downloads: ${fileNameOfPath(path)}`;
  } catch {
    return csv.failed;
  }
}
