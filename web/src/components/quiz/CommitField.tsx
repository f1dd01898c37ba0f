// A text field that edits a draft and hands it over when the operator leaves the field, so a
// half-typed text never reaches the stage.
import { useEffect, useState } from "react";
import { fieldClass } from "../programmes/buttonStyles";

interface CommitFieldProps {
  label: string;
  value: string;
  maxLength: number;
  onCommit: (text: string) => void;
  placeholder?: string;
  multiline?: boolean;
  disabled?: boolean;
  className?: string;
}

export function CommitField({
  label,
  value,
  maxLength,
  onCommit,
  placeholder,
  multiline = false,
  disabled = false,
  className,
}: CommitFieldProps) {
  const [draft, setDraft] = useState(value);
  useEffect(() => setDraft(value), [value]);
  const common = {
    "aria-label": label,
    value: draft,
    maxLength,
    placeholder,
    disabled,
    className: className ?? fieldClass,
    onChange: (event: { target: { value: string } }) => setDraft(event.target.value),
    onBlur: () => {
      if (draft !== value) onCommit(draft);
    },
  };
  return multiline ? <textarea rows={3} {...common} /> : <input type="text" {...common} />;
}
