// Opening the quiz stage display: the native output window "quiz" in the desktop program (so
// quitting closes it with the other outputs), a browser window elsewhere.
import { isDesktopHost } from "./host";
import { openOutputWindow, outputWindowLabel } from "../stores/outputWindows";

export const QUIZ_DISPLAY_PATH = "/quiz-display";
export const QUIZ_OUTPUT_ID = "quiz";

// Rejects with the host's refusal text. The browser window is opened straight from the click,
// before any wait, so the browser lets it open.
export async function openQuizDisplay(): Promise<void> {
  if (!isDesktopHost()) {
    window.open(QUIZ_DISPLAY_PATH, outputWindowLabel(QUIZ_OUTPUT_ID), "noopener=no");
    return;
  }
  await openOutputWindow(QUIZ_DISPLAY_PATH, null, QUIZ_OUTPUT_ID);
}
