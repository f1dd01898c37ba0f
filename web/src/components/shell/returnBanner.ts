export interface ReturnTarget {
  title: "Live Programme" | "Live Timer";
  button: "Return to Programme" | "Return to Timer";
  to: string;
}

// Where the banner leads back to, or null when there is nothing live or the operator is on
// that console already. A live programme session wins over the bare timer.
export function returnBannerTarget(
  timerIdle: boolean,
  liveProgrammeId: string | null,
  locationPath: string,
): ReturnTarget | null {
  if (liveProgrammeId !== null) {
    const to = `/programmes/${encodeURIComponent(liveProgrammeId)}/live`;
    return locationPath === to
      ? null
      : { title: "Live Programme", button: "Return to Programme", to };
  }
  if (timerIdle || locationPath === "/live") return null;
  return { title: "Live Timer", button: "Return to Timer", to: "/live" };
}
