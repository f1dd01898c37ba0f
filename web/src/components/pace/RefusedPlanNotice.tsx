// Said where an approval was refused: the session moved on since the plan was made (an item
// started, was skipped or changed its allocation), so the plan no longer applies.
export function RefusedPlanNotice() {
  return (
    <p role="alert" className="mt-4 text-sm text-destructive">
      This plan no longer fits the programme. Review the new plan.
    </p>
  );
}
