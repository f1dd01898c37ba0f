import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { buildRecoveryPlan, type RecoveryPlan } from "../../lib/eventPace";
import type { PacePolicy } from "../../stores/programmeModel";
import { liveSession, sessionItem } from "../../test/liveSession";
import { EventPaceCard } from "./EventPaceCard";
import { FinishOnTimeDialog } from "./FinishOnTimeDialog";
import { LateFinishBanner } from "./LateFinishBanner";
import { useFinishOnTimeDialog } from "./useFinishOnTimeDialog";

afterEach(cleanup);

const session = (...items: [string, number, PacePolicy][]) =>
  liveSession([
    sessionItem("Welcome", { status: "current" }),
    ...items.map(([title, seconds, pacePolicy]) =>
      sessionItem(title, { plannedDuration: seconds, pacePolicy }),
    ),
  ]);

const service = session(
  ["Worship", 1200, "flexible"],
  ["Video", 180, "optional"],
  ["Sermon", 1800, "protected"],
);
const text = () => document.body.textContent ?? "";
const REFUSED = "This plan no longer fits the programme. Review the new plan.";

describe("late-finish banner", () => {
  it.each([
    [299, buildRecoveryPlan(service, 299), false],
    [300, { ...buildRecoveryPlan(service, 300), changes: [] }, false],
    [300, buildRecoveryPlan(service, 300), true],
  ])("with %d s of delay is shown: %s", (delay, plan: RecoveryPlan, shown) => {
    const onReview = vi.fn();
    render(<LateFinishBanner delaySeconds={delay} plan={plan} onReview={onReview} />);
    expect(screen.queryByText("Programme may finish late") !== null).toBe(shown);
    if (!shown) return;
    expect(text()).toContain(
      "Current projection is 05:00 beyond the planned finish. Koravent found a permission-safe recovery option.",
    );
    fireEvent.click(screen.getByRole("button", { name: "Review suggestion" }));
    expect(onReview).toHaveBeenCalledOnce();
  });
});

describe("Event Pace card", () => {
  it.each([
    [59, service, "No recovery is needed. The projected finish is on target."],
    [
      600,
      session(["Sermon", 1800, "protected"]),
      "Koravent cannot safely recover the projected delay from upcoming items. Protected items will not be changed.",
    ],
  ])("with %d s of delay says so", (delay, from, sentence) => {
    render(
      <EventPaceCard
        delaySeconds={delay}
        plan={buildRecoveryPlan(from, delay)}
        onApprove={vi.fn()}
        onHelp={vi.fn()}
      />,
    );
    expect(text()).toContain(sentence);
    expect(screen.queryByRole("button", { name: "Review recovery plan" })).toBeNull();
  });

  it("proposes a plan and applies it as read when approved", () => {
    const onApprove = vi.fn(() => true);
    const plan = buildRecoveryPlan(service, 600);
    const { rerender } = render(
      <EventPaceCard delaySeconds={600} plan={plan} onApprove={onApprove} onHelp={vi.fn()} />,
    );
    expect(text()).toContain("Proposed recovery: 08:00 from upcoming items.");
    expect(text()).toContain("20:00 → 15:00 · Shorten");
    expect(text()).toContain("03:00 → 00:00 · Skip");
    expect(text()).toContain("02:00 would still remain.");
    expect(text()).toContain("Nothing changes until the operator approves.");

    fireEvent.click(screen.getByRole("button", { name: "Review recovery plan" }));
    expect(screen.getByRole("dialog").textContent).toContain(
      "This will adjust 2 upcoming items and recover 08:00. The current timer will not change.",
    );
    // The projection moves on while the confirmation is open; the approved plan does not.
    rerender(
      <EventPaceCard
        delaySeconds={660}
        plan={buildRecoveryPlan(service, 660)}
        onApprove={onApprove}
        onHelp={vi.fn()}
      />,
    );
    fireEvent.click(screen.getByRole("button", { name: "Approve Plan" }));
    expect(onApprove).toHaveBeenCalledWith(plan.changes);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  // The session moved on (an item started or was skipped) since the plan was read.
  it("keeps the confirmation open and says why when the session refuses the plan", () => {
    render(
      <EventPaceCard
        delaySeconds={600}
        plan={buildRecoveryPlan(service, 600)}
        onApprove={() => false}
        onHelp={vi.fn()}
      />,
    );
    fireEvent.click(screen.getByRole("button", { name: "Review recovery plan" }));
    expect(screen.queryByRole("alert")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Approve Plan" }));
    expect(screen.getByRole("dialog").textContent).toContain(REFUSED);

    // Reviewing again starts without the old refusal.
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    fireEvent.click(screen.getByRole("button", { name: "Review recovery plan" }));
    expect(screen.queryByRole("alert")).toBeNull();
  });
});

describe("Help me finish on time", () => {
  function Console({ delay, onApprove }: { delay: number; onApprove: () => boolean }) {
    const dialog = useFinishOnTimeDialog();
    return (
      <>
        <button type="button" onClick={() => dialog.openFor(delay)}>
          open
        </button>
        <span data-testid="minutes">{dialog.minutes}</span>
        {dialog.open && (
          <FinishOnTimeDialog
            session={service}
            delaySeconds={delay}
            minutes={dialog.minutes}
            onMinutesChange={dialog.setMinutes}
            onApprove={onApprove}
            onClose={dialog.close}
          />
        )}
      </>
    );
  }

  const minutesField = () => screen.getByRole("spinbutton") as HTMLInputElement;
  const approve = () =>
    screen.getByRole("button", { name: "Approve and apply" }) as HTMLButtonElement;

  it("holds 5 minutes until opened, then proposes the delay in whole minutes", () => {
    render(<Console delay={130} onApprove={() => true} />);
    expect(screen.getByTestId("minutes").textContent).toBe("5");
    fireEvent.click(screen.getByText("open"));
    expect(minutesField().value).toBe("3");
    expect(text()).toContain("Recover 02:10");
    fireEvent.change(minutesField(), { target: { value: "12" } });
    fireEvent.click(screen.getByText("Return to planned finish"));
    expect(minutesField().value).toBe("3");
  });

  it("lists the plan for the minutes asked and closes once the session takes it", () => {
    const onApprove = vi.fn(() => true);
    render(<Console delay={30} onApprove={onApprove} />);
    fireEvent.click(screen.getByText("open"));
    fireEvent.change(minutesField(), { target: { value: "10" } });
    expect(text()).toContain("Recover 08:00");
    expect(text()).toContain("20:00 → 15:00");
    expect(text()).toContain("03:00 → 00:00 · Skip");
    expect(text()).toContain("02:00 cannot be recovered without touching protected time.");
    fireEvent.click(approve());
    expect(onApprove).toHaveBeenCalledWith(buildRecoveryPlan(service, 600).changes);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it.each([
    ["0.5", true],
    ["abc", true],
    ["", true],
    ["1", false],
  ])("with %j minutes approval is disabled: %s", (minutes, disabled) => {
    render(<Console delay={0} onApprove={() => true} />);
    fireEvent.click(screen.getByText("open"));
    fireEvent.change(minutesField(), { target: { value: minutes } });
    expect(approve().disabled).toBe(disabled);
  });

  it("stays open when the session refuses the plan", () => {
    render(<Console delay={600} onApprove={() => false} />);
    fireEvent.click(screen.getByText("open"));
    fireEvent.click(approve());
    expect(screen.getByRole("dialog")).not.toBeNull();
    expect(screen.getByRole("alert").textContent).toBe(REFUSED);
  });
});
