// The template builder: name and description held on the page until saved, items saved as
// they change.
import { Link, useNavigate } from "@tanstack/react-router";
import { ArrowLeft, Check, Copy, Play, Save, Trash2 } from "lucide-react";
import { useState } from "react";
import { formatVariance } from "../../stores/programmeStore";
import {
  templateStore,
  templateTotalSeconds,
  useTemplate,
  type Template,
} from "../../stores/templateStore";
import { AddItemRow } from "../programmes/AddItemRow";
import { dangerButton, fieldClass, outlineButton, primaryButton } from "../programmes/buttonStyles";
import { ItemList } from "../programmes/ItemList";
import type { ItemRowActions } from "../programmes/ItemRow";
import { AppShell } from "../shell/AppShell";
import { useTemplateAction } from "./useTemplateAction";

export function TemplateBuilderPage({ templateId }: { templateId: string }) {
  const template = useTemplate(templateId);
  return (
    <AppShell>
      {template === undefined ? (
        <div className="mx-auto max-w-3xl p-8">
          <h1 className="text-3xl font-bold tracking-tight">Template not found</h1>
          <p className="mt-2 text-muted-foreground">It may have been deleted on this device.</p>
          <Link to="/templates" className="mt-4 inline-block font-medium text-primary hover:underline">
            Back to Templates
          </Link>
        </div>
      ) : (
        <TemplateEditor key={template.id} template={template} />
      )}
    </AppShell>
  );
}

function TemplateEditor({ template }: { template: Template }) {
  const navigate = useNavigate();
  const openFromTemplate = useTemplateAction();
  const [name, setName] = useState(template.name);
  const [description, setDescription] = useState(template.description);
  const [error, setError] = useState<string | null>(null);
  const [saved, setSaved] = useState(false);
  const id = template.id;

  const actions: ItemRowActions = {
    update: (itemId, patch) => templateStore.updateItem(id, itemId, patch),
    move: (from, to) => templateStore.moveItem(id, from, to),
    duplicate: (itemId) => templateStore.duplicateItem(id, itemId),
    remove: (itemId) => templateStore.removeItem(id, itemId),
  };

  const save = () => {
    const refusal = templateStore.nameError(name.trim(), id);
    if (refusal !== undefined) {
      setError(refusal);
      return;
    }
    setError(null);
    templateStore.update(id, { name: name.trim(), description: description.trim() });
    setSaved(true);
  };

  const duplicate = () => {
    const answer = window.prompt(
      "Name for the duplicated template",
      templateStore.suggestName(`${name} Copy`),
    );
    if (answer === null) return;
    const refusal = templateStore.nameError(answer.trim());
    if (refusal !== undefined) {
      setError(refusal);
      return;
    }
    const copy = templateStore.duplicate(id, answer.trim());
    if (copy) void navigate({ to: "/templates/$templateId", params: { templateId: copy.id } });
  };

  const remove = () => {
    const question = `Delete "${template.name}" template?\n\nThis will not delete programmes previously created from this template.`;
    if (!window.confirm(question)) return;
    templateStore.remove(id);
    void navigate({ to: "/templates" });
  };

  return (
    <div className="mx-auto flex max-w-5xl flex-col gap-6 p-8">
      <Link to="/templates" className="inline-flex items-center gap-1 text-sm text-muted-foreground hover:text-foreground">
        <ArrowLeft className="size-4" aria-hidden />
        Templates
      </Link>
      <div className="grid gap-4 md:grid-cols-2">
        <label className="grid gap-1 text-sm font-medium">
          Template name
          <input
            className={fieldClass}
            placeholder="Conference Session"
            value={name}
            onChange={(event) => {
              setName(event.target.value);
              setSaved(false);
            }}
          />
        </label>
        <label className="grid gap-1 text-sm font-medium">
          Description (optional)
          <input
            className={fieldClass}
            placeholder="A reusable running order for this event."
            value={description}
            onChange={(event) => {
              setDescription(event.target.value);
              setSaved(false);
            }}
          />
        </label>
      </div>
      {error !== null && (
        <p role="alert" className="text-sm font-medium text-destructive">
          {error}
        </p>
      )}
      <dl className="grid grid-cols-2 gap-3" data-testid="template-figures">
        <div className="rounded-lg border bg-card p-3">
          <dt className="text-xs font-medium text-muted-foreground uppercase">Items</dt>
          <dd className="text-xl font-semibold">{template.items.length}</dd>
        </div>
        <div className="rounded-lg border bg-card p-3">
          <dt className="text-xs font-medium text-muted-foreground uppercase">Total</dt>
          <dd className="text-xl font-semibold">{formatVariance(templateTotalSeconds(template))}</dd>
        </div>
      </dl>
      <ItemList items={template.items} actions={actions} />
      <AddItemRow onAdd={(item) => templateStore.addItem(id, item)} />
      <footer className="flex flex-wrap items-center gap-3 border-t pt-4">
        <button type="button" className={primaryButton} onClick={save}>
          {saved ? (
            <Check className="size-4 text-timer-green" aria-hidden />
          ) : (
            <Save className="size-4" aria-hidden />
          )}
          Save Template
        </button>
        <button type="button" className={outlineButton} onClick={duplicate}>
          <Copy className="size-4" aria-hidden />
          Duplicate Template
        </button>
        <button type="button" className={outlineButton} onClick={() => openFromTemplate(template)}>
          <Play className="size-4" aria-hidden />
          Use Template
        </button>
        <button type="button" className={dangerButton} onClick={remove}>
          <Trash2 className="size-4" aria-hidden />
          Delete template
        </button>
      </footer>
    </div>
  );
}
