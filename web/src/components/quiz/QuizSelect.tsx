// A labelled selector over a fixed list of choices, as the quiz's settings and editor use them.
import { fieldClass } from "../programmes/buttonStyles";

interface QuizSelectProps<T extends string | number> {
  label: string;
  value: T;
  choices: readonly (readonly [T, string])[];
  onChoose: (value: T) => void;
}

export function QuizSelect<T extends string | number>({
  label,
  value,
  choices,
  onChoose,
}: QuizSelectProps<T>) {
  return (
    <label className="space-y-1 text-sm font-medium">
      <span>{label}</span>
      <select
        className={fieldClass}
        value={value}
        onChange={(event) => {
          const chosen = choices.find(([choice]) => String(choice) === event.target.value);
          if (chosen !== undefined) onChoose(chosen[0]);
        }}
      >
        {choices.map(([choice, text]) => (
          <option key={choice} value={choice}>
            {text}
          </option>
        ))}
      </select>
    </label>
  );
}
