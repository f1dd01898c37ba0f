// Asks for the workspace's new name, starting from the current one.
import { useState, type FormEvent } from "react";
import { confirmButton, plainButton } from "../consoles/buttons";
import { fieldClass } from "../programmes/buttonStyles";
import { Modal } from "../ui/Modal";

export function WorkspaceNamePrompt({
  current,
  onRename,
  onCancel,
}: {
  current: string;
  onRename: (name: string) => void;
  onCancel: () => void;
}) {
  const [name, setName] = useState(current);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onRename(name);
  };
  return (
    <Modal title="Workspace name" onClose={onCancel}>
      <form className="mt-4 space-y-6" onSubmit={submit}>
        <input
          aria-label="Workspace name"
          className={fieldClass}
          value={name}
          autoFocus
          onChange={(event) => setName(event.target.value)}
        />
        <div className="flex flex-wrap justify-end gap-2">
          <button type="button" className={plainButton} onClick={onCancel}>
            Cancel
          </button>
          <button type="submit" className={confirmButton}>
            Save
          </button>
        </div>
      </form>
    </Modal>
  );
}
