// The builder's item list and add row; every change goes straight to the programme store.
import { addSecondsToClock, programmeStore, type Programme } from "../../stores/programmeStore";
import { formatClockText, useSettings } from "../../stores/settingsStore";
import { AddItemRow } from "./AddItemRow";
import { ItemList } from "./ItemList";
import type { ItemRowActions } from "./ItemRow";
import { MacroSelect } from "./MacroSelect";
import { useProPresenterMacros } from "./useProPresenterMacros";

export function ProgrammeItems({ programme, startTime }: { programme: Programme; startTime: string }) {
  const { settings } = useSettings();
  const macros = useProPresenterMacros();
  const id = programme.id;
  const actions: ItemRowActions = {
    update: (itemId, patch) => programmeStore.updateItem(id, itemId, patch),
    move: (from, to) => programmeStore.moveItem(id, from, to),
    duplicate: (itemId) => programmeStore.duplicateItem(id, itemId),
    remove: (itemId) => programmeStore.removeItem(id, itemId),
  };

  const startTextOf = (index: number) => {
    if (startTime === "") return undefined;
    const before = programme.items
      .slice(0, index)
      .reduce((total, item) => total + Math.max(0, item.durationSeconds), 0);
    const clock = addSecondsToClock(startTime, before);
    return clock === null ? undefined : formatClockText(clock, settings.timeFormat);
  };

  return (
    <section className="flex flex-col gap-3" aria-label="Programme items">
      <ItemList
        items={programme.items}
        actions={actions}
        showPace
        startTextOf={startTextOf}
        extraOf={(item, index) =>
          settings.proPresenterEnabled ? (
            <MacroSelect
              value={item.proPresenterMacroId}
              macros={macros}
              label={`ProPresenter macro for item ${index + 1}`}
              onChange={(proPresenterMacroId) =>
                programmeStore.updateItem(id, item.id, { proPresenterMacroId })
              }
            />
          ) : null
        }
      />
      <AddItemRow withPaceAndNotes onAdd={(item) => programmeStore.addItem(id, item)} />
    </section>
  );
}
