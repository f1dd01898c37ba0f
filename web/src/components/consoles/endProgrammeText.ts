// What "End programme?" says, by the number of items that have not been run yet.
export function endProgrammeText(programmeName: string, upcoming: number): string {
  if (upcoming === 0) {
    return "The live timer stops, the stage display clears and the programme is marked completed.";
  }
  if (upcoming === 1) {
    return `${programmeName} is still live. 1 programme item has not been run. Ending now will stop the live timer and mark the remaining item as Not Run.`;
  }
  return `${programmeName} is still live. ${upcoming} programme items have not been run. Ending now will stop the live timer and mark the remaining items as Not Run.`;
}
