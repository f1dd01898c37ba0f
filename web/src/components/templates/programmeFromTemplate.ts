// A new draft programme made from a template: today, the current time, the template's items.
import { programmeStore, type Programme } from "../../stores/programmeStore";
import type { Template } from "../../stores/templateStore";

export function createProgrammeFromTemplate(
  template: Template,
  syncOrganisationId?: string,
): Programme {
  return programmeStore.create({
    name: template.name,
    syncOrganisationId,
    items: template.items.map(({ title, durationSeconds, notes, pacePolicy }) => ({
      title,
      durationSeconds,
      notes,
      pacePolicy,
    })),
  });
}
