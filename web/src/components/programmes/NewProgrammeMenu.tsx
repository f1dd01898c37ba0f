// The New Programme menu: a blank draft, a draft read from a document, or one made from a
// template, each opened straight in the builder.
import { useNavigate } from "@tanstack/react-router";
import { FilePlus2, LayoutTemplate, Plus, X } from "lucide-react";
import { useState } from "react";
import { cn } from "../../lib/utils";
import { programmeStore } from "../../stores/programmeStore";
import { templateTotalSeconds, useTemplates, type Template } from "../../stores/templateStore";
import { createProgrammeFromTemplate } from "../templates/programmeFromTemplate";
import { Modal } from "../ui/Modal";
import { outlineButton, primaryButton } from "./buttonStyles";
import { itemCountText } from "./itemCount";
import { UploadDocument } from "./UploadDocument";
import { useDraftWorkspace } from "./useDraftWorkspace";

export function NewProgrammeMenu({ variant = "filled" }: { variant?: "filled" | "outline" }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button
        type="button"
        className={variant === "filled" ? primaryButton : outlineButton}
        onClick={() => setOpen(true)}
      >
        <Plus className="size-4" aria-hidden />
        New Programme
      </button>
      {open && <NewProgrammeDialog onClose={() => setOpen(false)} />}
    </>
  );
}

function NewProgrammeDialog({ onClose }: { onClose: () => void }) {
  const navigate = useNavigate();
  const templates = useTemplates();
  const workspace = useDraftWorkspace();

  const openBuilder = (programmeId: string) =>
    void navigate({ to: "/programmes/$programmeId", params: { programmeId } });

  const startBlank = () =>
    openBuilder(
      programmeStore.create({ name: "Untitled Programme", syncOrganisationId: workspace }).id,
    );
  const fromTemplate = (template: Template) =>
    openBuilder(createProgrammeFromTemplate(template, workspace).id);

  return (
    <Modal
      onClose={onClose}
      labelledBy="new-programme-title"
      className="max-h-[90vh] max-w-lg overflow-y-auto"
      backdropClassName="bg-black/50"
      closeOnPress
    >
      <div className="flex items-start justify-between gap-4">
        <div>
          <h2 id="new-programme-title" className="text-xl font-semibold">
            New Programme
          </h2>
          <p className="mt-1 text-sm text-muted-foreground">
            Start blank, upload a document, or use a template.
          </p>
          <p className="text-sm text-muted-foreground">
            {workspace !== undefined
              ? "This draft will sync to your active workspace."
              : "This draft stays on this device."}
          </p>
        </div>
        <button
          type="button"
          aria-label="Close"
          title="Close"
          className="rounded-md p-1 hover:bg-accent"
          onClick={onClose}
        >
          <X className="size-5" aria-hidden />
        </button>
      </div>
      <div className="mt-5 grid gap-3">
        <button type="button" className={cn(outlineButton, "justify-start")} onClick={startBlank}>
          <FilePlus2 className="size-4" aria-hidden />
          Start Blank
        </button>
        <UploadDocument workspace={workspace} onCreated={openBuilder} />
      </div>
      {templates.length > 0 && (
        <section className="mt-6" aria-labelledby="new-programme-templates">
          <h3 id="new-programme-templates" className="flex items-center gap-2 font-semibold">
            <LayoutTemplate className="size-4" aria-hidden />
            Use Template
          </h3>
          <ul className="mt-2 grid gap-2">
            {templates.map((template) => (
              <li key={template.id}>
                <button
                  type="button"
                  className="flex w-full items-center justify-between gap-3 rounded-md border px-3 py-2 text-left text-sm hover:bg-accent"
                  onClick={() => fromTemplate(template)}
                >
                  <span className="font-medium">{template.name}</span>
                  <span className="text-muted-foreground">
                    {itemCountText(template.items.length, templateTotalSeconds(template))}
                  </span>
                </button>
              </li>
            ))}
          </ul>
        </section>
      )}
    </Modal>
  );
}
