// One feature guide of the help page: its area and title, opening to the numbered steps and
// the guide's pictures. Several guides can be open at once.
import type { HelpGuide } from "../../lib/helpContent";

export function HelpGuideItem({ guide }: { guide: HelpGuide }) {
  return (
    <details className="p-4">
      <summary className="cursor-pointer">
        <span className="mr-2 text-xs font-semibold uppercase tracking-wider text-primary">
          {guide.area}
        </span>
        <span className="font-medium">{guide.title}</span>
      </summary>
      <ol className="mt-3 list-decimal space-y-1 pl-6 text-sm">
        {guide.steps.map((step) => (
          <li key={step}>{step}</li>
        ))}
      </ol>
      {guide.screenshots.map((picture) => (
        <figure key={picture.src} className="mt-4 space-y-2">
          <img
            src={picture.src}
            alt={picture.alt}
            loading="lazy"
            className="w-full rounded-md border"
          />
          <figcaption className="text-xs text-muted-foreground">{picture.alt}</figcaption>
        </figure>
      ))}
    </details>
  );
}
