// A running order's items with drag and drop to reorder.
import { useState, type ReactNode } from "react";
import { ItemRow, type ItemRowActions, type RowItem } from "./ItemRow";

interface ItemListProps<T extends RowItem> {
  items: readonly T[];
  actions: ItemRowActions;
  showPace?: boolean;
  startTextOf?: (index: number) => string | undefined;
  extraOf?: (item: T, index: number) => ReactNode;
}

export function ItemList<T extends RowItem>(props: ItemListProps<T>) {
  const [dragFrom, setDragFrom] = useState<number | null>(null);
  const [dragOver, setDragOver] = useState<number | null>(null);

  if (props.items.length === 0) {
    return (
      <p className="rounded-lg border border-dashed p-6 text-center text-muted-foreground">
        No items yet. Add your first item below — type a name and a duration, then press Enter.
      </p>
    );
  }

  const endDrag = () => {
    setDragFrom(null);
    setDragOver(null);
  };

  return (
    <ol className="grid gap-2">
      {props.items.map((item, index) => (
        <ItemRow
          key={item.id}
          item={item}
          index={index}
          count={props.items.length}
          actions={props.actions}
          showPace={props.showPace}
          startText={props.startTextOf?.(index)}
          extra={props.extraOf?.(item, index)}
          dragging={dragFrom === index}
          dropTarget={dragOver === index && dragFrom !== index}
          onDragStart={() => setDragFrom(index)}
          onDragOver={() => setDragOver(index)}
          onDrop={() => {
            if (dragFrom !== null) props.actions.move(dragFrom, index);
            endDrag();
          }}
          onDragEnd={endDrag}
        />
      ))}
    </ol>
  );
}
