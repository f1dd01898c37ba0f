// Native output windows of the desktop program. The monitor-aware window functions arrive with
// the Output Manager; until then the desktop program opens no output window and says so in a
// text the caller can show as it is.

export const OUTPUT_WINDOWS_UNAVAILABLE =
  "Stage display windows cannot be opened from this version of Koravent yet.";

// A native window as the host names it.
export interface OutputWindow {
  label: string;
}

// Rejects with a plain text, as every native refusal does.
export async function openOutputWindow(
  _url: string,
  _monitorId?: string | null,
  _outputId = "stage-display",
): Promise<OutputWindow> {
  throw OUTPUT_WINDOWS_UNAVAILABLE;
}
