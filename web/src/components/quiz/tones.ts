// The colours of the quiz's tones, shared by the stage view and the live control.
import type { CountdownTone, OptionTone } from "../../lib/quizStage";

export const countdownClass: Record<CountdownTone, string> = {
  red: "text-timer-red",
  amber: "text-timer-amber",
  green: "text-timer-green",
};

export const optionClass: Record<OptionTone, string> = {
  correct: "bg-timer-green text-black",
  wrong: "bg-timer-red text-white",
  locked: "bg-timer-amber text-black",
  chosen: "bg-blue-600 text-white",
  neutral: "",
};
