// One item of a running order: number, title, optional start time, duration, optional pace
// and macro selects, move, duplicate and delete, and its notes. Every edit goes to the store.
import { ArrowDown, ArrowUp, Copy, GripVertical, Trash2 } from "lucide-react";
import type { ReactNode } from "react";
import { cn } from "../../lib/utils";
import type { PacePolicy } from "../../stores/programmeStore";
import { fieldClass, iconButton } from "./buttonStyles";
import { DurationField } from "../ui/DurationField";

export interface RowItem {
  id: string;
  title: string;
  durationSeconds: number;
  notes: string;
  pacePolicy: PacePolicy;
}

export interface ItemRowActions {
  update(itemId: string, patch: Partial<RowItem>): void;
  move(from: number, to: number): void;
  duplicate(itemId: string): void;
  remove(itemId: string): void;
}

interface ItemRowProps {
  item: RowItem;
  index: number;
  count: number;
  actions: ItemRowActions;
  startText?: string;
  showPace?: boolean;
  extra?: ReactNode;
  dragging: boolean;
  dropTarget: boolean;
  onDragStart(): void;
  onDragOver(): void;
  onDrop(): void;
  onDragEnd(): void;
}

export const paceOptions: { value: PacePolicy; label: string }[] = [
  { value: "protected", label: "Fixed / protected" },
  { value: "flexible", label: "Flexible" },
  { value: "optional", label: "Optional / may skip" },
];

export function ItemRow(props: ItemRowProps) {
  const { item, index, count, actions } = props;
  const number = index + 1;
  const removeItem = () => {
    const label = item.title.trim() === "" ? "this item" : item.title;
    if (window.confirm(`Delete "${label}"?`)) actions.remove(item.id);
  };

  return (
    <li
      data-testid="item-row"
      className={cn(
        "rounded-lg border bg-card p-3",
        props.dragging && "opacity-50",
        props.dropTarget && "border-primary",
      )}
      onDragOver={(event) => {
        event.preventDefault();
        props.onDragOver();
      }}
      onDrop={(event) => {
        event.preventDefault();
        props.onDrop();
      }}
    >
      <div className="flex flex-wrap items-center gap-2">
        <span
          draggable
          aria-hidden
          className="cursor-grab text-muted-foreground"
          onDragStart={(event) => {
            event.dataTransfer.effectAllowed = "move";
            event.dataTransfer.setData("text/plain", item.id);
            props.onDragStart();
          }}
          onDragEnd={props.onDragEnd}
        >
          <GripVertical className="size-4" />
        </span>
        <span className="w-6 text-right font-mono text-sm text-muted-foreground">{number}</span>
        <input
          aria-label={`Item ${number} title`}
          className={cn(fieldClass, "min-w-40 flex-1")}
          value={item.title}
          onChange={(event) => actions.update(item.id, { title: event.target.value })}
        />
        {props.startText !== undefined && (
          <span className="w-20 text-sm text-muted-foreground tabular-nums">{props.startText}</span>
        )}
        <DurationField
          seconds={item.durationSeconds}
          label={`Item ${number} duration`}
          onCommit={(durationSeconds) => actions.update(item.id, { durationSeconds })}
        />
        {props.showPace && (
          <select
            aria-label={`Event Pace setting for ${item.title.trim() || `item ${number}`}`}
            title="Controls whether this item can be adjusted in a Event Pace recovery plan"
            className={cn(fieldClass, "w-auto")}
            value={item.pacePolicy}
            onChange={(event) =>
              actions.update(item.id, { pacePolicy: event.target.value as PacePolicy })
            }
          >
            {paceOptions.map((option) => (
              <option key={option.value} value={option.value}>
                {option.label}
              </option>
            ))}
          </select>
        )}
        <button
          type="button"
          className={iconButton}
          title="Move up"
          aria-label="Move up"
          disabled={index === 0}
          onClick={() => actions.move(index, index - 1)}
        >
          <ArrowUp className="size-4" aria-hidden />
        </button>
        <button
          type="button"
          className={iconButton}
          title="Move down"
          aria-label="Move down"
          disabled={index === count - 1}
          onClick={() => actions.move(index, index + 1)}
        >
          <ArrowDown className="size-4" aria-hidden />
        </button>
        <button
          type="button"
          className={iconButton}
          title="Duplicate"
          aria-label="Duplicate"
          onClick={() => actions.duplicate(item.id)}
        >
          <Copy className="size-4" aria-hidden />
        </button>
        <button
          type="button"
          className={cn(iconButton, "text-destructive")}
          title="Delete"
          aria-label="Delete"
          onClick={removeItem}
        >
          <Trash2 className="size-4" aria-hidden />
        </button>
      </div>
      <div className="mt-2 flex flex-wrap gap-2 pl-14">
        <input
          aria-label={`Item ${number} notes`}
          placeholder="Notes (optional)"
          className={cn(fieldClass, "min-w-40 flex-1 text-muted-foreground")}
          value={item.notes}
          onChange={(event) => actions.update(item.id, { notes: event.target.value })}
        />
        {props.extra}
      </div>
    </li>
  );
}
