// Save As Template: asks for a name until a free one is given or the operator cancels.
import type { Programme } from "../../stores/programmeStore";
import { templateStore } from "../../stores/templateStore";

export function saveAsTemplate(programme: Programme, typedName: string): void {
  let question = "Template name";
  let answer = templateStore.suggestName(typedName.trim() || programme.name);
  for (;;) {
    const given = window.prompt(question, answer);
    if (given === null) return;
    answer = given.trim();
    const refusal = templateStore.nameError(answer);
    if (refusal === undefined) break;
    question = `${refusal}\n\nChoose another name.`;
  }
  templateStore.create({
    name: answer,
    items: programme.items.map(({ title, durationSeconds, notes, pacePolicy }) => ({
      title,
      durationSeconds,
      notes,
      pacePolicy,
    })),
  });
  window.alert(`Saved "${answer}" to Templates.`);
}
