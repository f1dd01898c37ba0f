// The template list, the most recently changed first.
import { Link, useNavigate } from "@tanstack/react-router";
import { Plus } from "lucide-react";
import {
  formatShortDate,
  templateStore,
  templateTotalSeconds,
  useTemplates,
} from "../../stores/templateStore";
import { cardClass, outlineButton, primaryButton } from "../programmes/buttonStyles";
import { itemCountText } from "../programmes/itemCount";
import { PageFrame } from "../shell/PageFrame";
import { useTemplateAction } from "./useTemplateAction";

export function TemplateListPage() {
  const navigate = useNavigate();
  const templates = [...useTemplates()].sort((a, b) => b.updatedAt - a.updatedAt);
  const openFromTemplate = useTemplateAction();

  const newTemplate = () => {
    const template = templateStore.create({ name: templateStore.suggestName("Untitled Template") });
    void navigate({ to: "/templates/$templateId", params: { templateId: template.id } });
  };

  return (
    <PageFrame
      title="Templates"
      subtitle="Save programme structures you use regularly."
      action={
        <button type="button" className={primaryButton} onClick={newTemplate}>
          <Plus className="size-4" aria-hidden />
          New Template
        </button>
      }
    >
      {templates.length === 0 ? (
        <p className="text-muted-foreground">
          No templates yet. Create one to reuse a running order every time.
        </p>
      ) : (
        <ul className="grid gap-3">
          {templates.map((template) => (
            <li key={template.id} className={cardClass} data-testid="template-card">
              <div className="flex flex-wrap items-start justify-between gap-3">
                <div className="min-w-0">
                  <h2 className="truncate text-lg font-semibold">{template.name}</h2>
                  <p className="text-sm" data-testid="template-totals">
                    {itemCountText(template.items.length, templateTotalSeconds(template))}
                  </p>
                  <p className="text-xs text-muted-foreground">
                    Updated {formatShortDate(template.updatedAt)}
                  </p>
                </div>
                <div className="flex gap-2">
                  <button
                    type="button"
                    className={primaryButton}
                    onClick={() => openFromTemplate(template)}
                  >
                    Use Template
                  </button>
                  <Link
                    to="/templates/$templateId"
                    params={{ templateId: template.id }}
                    className={outlineButton}
                  >
                    Edit
                  </Link>
                </div>
              </div>
            </li>
          ))}
        </ul>
      )}
    </PageFrame>
  );
}
