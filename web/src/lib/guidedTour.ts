// The guided tour through the sidebar's main areas: its steps, whether it was done, and the
// window event that starts it again.
import { readLocal, removeLocal, writeLocal } from "./storage";

export const TOUR_KEY = "koravent.tour.v1";
export const RESTART_TOUR_EVENT = "koravent:restart-tour";

export interface TourStep {
  // The data-tour value of the sidebar entry it highlights.
  target: string | null;
  title: string;
  body: string;
}

export const tourSteps: readonly TourStep[] = [
  {
    target: null,
    title: "Welcome to Koravent",
    body: "This short walkthrough introduces every main area. You can skip it now and restart it at any time from Settings.",
  },
  {
    target: "home",
    title: "Home",
    body: "Your starting point for a quick timer, a new programme, saved templates and scheduled programmes.",
  },
  {
    target: "quick-timer",
    title: "Quick Timer",
    body: "Start a simple countdown immediately when you do not need a full event programme.",
  },
  {
    target: "rooms",
    title: "Rooms",
    body: "Run independent timers in different rooms and decide which display shows each room.",
  },
  {
    target: "quiz",
    title: "Quiz",
    body: "Import questions, run individual or team games, award and correct points, and show the leaderboard.",
  },
  {
    target: "programmes",
    title: "Programmes",
    body: "Build the event order, set a duration for every item and operate the complete programme live.",
  },
  {
    target: "templates",
    title: "Templates",
    body: "Save programmes you use repeatedly so the next event can be prepared much faster.",
  },
  {
    target: "collaboration",
    title: "Collaboration",
    body: "Share a secure link or QR code. Event leads and teams can message or request changes; the operator remains in control.",
  },
  {
    target: "outputs",
    title: "Outputs",
    body: "Choose what each audience or stage screen displays, including its theme and branding.",
  },
  {
    target: "activity",
    title: "Activity",
    body: "Review important timer, programme, quiz and approval decisions, then export the activity record to CSV.",
  },
  {
    target: "reports",
    title: "Reports",
    body: "Compare planned and actual event timing, review trends and download branded PDF or CSV reports for stakeholders.",
  },
  {
    target: "help",
    title: "Help & FAQ",
    body: "Open the complete in-app guide whenever you need instructions or troubleshooting.",
  },
  {
    target: "settings",
    title: "Settings",
    body: "Change appearance and defaults, back up your work, and restart this tour whenever you like.",
  },
];

export const isTourComplete = (): boolean => readLocal(TOUR_KEY) === "complete";

// Finishing and skipping both count as done.
export const completeTour = (): void => void writeLocal(TOUR_KEY, "complete");

export function restartTour(): void {
  removeLocal(TOUR_KEY);
  window.dispatchEvent(new Event(RESTART_TOUR_EVENT));
}

// The step index after a key press, or null when the key does nothing; Escape is not a step.
export function stepAfterKey(index: number, key: string): number | null {
  if (key === "ArrowRight") return index < tourSteps.length - 1 ? index + 1 : null;
  if (key === "ArrowLeft") return index > 0 ? index - 1 : null;
  return null;
}
