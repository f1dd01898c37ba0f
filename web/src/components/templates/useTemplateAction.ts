// "Use Template": a new draft programme from the template, opened in the builder.
import { useNavigate } from "@tanstack/react-router";
import type { Template } from "../../stores/templateStore";
import { createProgrammeFromTemplate } from "./programmeFromTemplate";

export function useTemplateAction(): (template: Template) => void {
  const navigate = useNavigate();
  return (template) => {
    const programme = createProgrammeFromTemplate(template);
    void navigate({ to: "/programmes/$programmeId", params: { programmeId: programme.id } });
  };
}
