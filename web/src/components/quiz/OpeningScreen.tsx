// The optional opening screen: an image or video shown before Question 1.
import { Trash2, Volume2 } from "lucide-react";
import { useRef } from "react";
import { useStoredMediaUrl } from "../../lib/useStoredMedia";
import { quizActions, storeIntroMediaFile, type QuizIntroMedia } from "../../stores/quizStore";
import { dangerButton, outlineButton } from "../programmes/buttonStyles";
import { QuizSection } from "./QuizSection";

const INTRO_ACCEPT = "image/png,image/jpeg,image/webp,video/mp4,video/webm";

interface OpeningScreenProps {
  media: QuizIntroMedia | null;
  disabled: boolean;
  onError: (text: string | null) => void;
}

export function OpeningScreen({ media, disabled, onError }: OpeningScreenProps) {
  const input = useRef<HTMLInputElement>(null);
  const choose = async (file: File | undefined) => {
    if (input.current) input.current.value = "";
    if (file === undefined) return;
    onError(null);
    const outcome = await storeIntroMediaFile(file);
    if (outcome.ok) quizActions.setIntroMedia(outcome.media);
    else onError(outcome.error);
  };
  return (
    <QuizSection
      title="Opening screen"
      subtitle="Show an optional image or video before Question 1. Launching the quiz will not start the question timer."
      actions={
        <>
          <button
            type="button"
            className={outlineButton}
            disabled={disabled}
            onClick={() => input.current?.click()}
          >
            {media === null ? "Add image or video" : "Replace media"}
          </button>
          {media !== null && (
            <button
              type="button"
              className={dangerButton}
              disabled={disabled}
              onClick={() => quizActions.setIntroMedia(null)}
            >
              <Trash2 className="size-4" aria-hidden /> Remove
            </button>
          )}
          <input
            ref={input}
            type="file"
            hidden
            aria-label="Opening screen file"
            accept={INTRO_ACCEPT}
            disabled={disabled}
            onChange={(event) => void choose(event.target.files?.[0])}
          />
        </>
      }
    >
      {media !== null && <IntroPreview media={media} disabled={disabled} />}
    </QuizSection>
  );
}

function IntroPreview({ media, disabled }: { media: QuizIntroMedia; disabled: boolean }) {
  const url = useStoredMediaUrl(media.mediaKey);
  const video = media.type === "video";
  return (
    <div className="flex flex-wrap items-start gap-4">
      <div className="aspect-video w-48 overflow-hidden rounded-md bg-black">
        {url !== null &&
          (video ? (
            <video className="h-full w-full object-cover" src={url} muted playsInline />
          ) : (
            <img className="h-full w-full object-cover" src={url} alt="Quiz opening preview" />
          ))}
      </div>
      <div className="space-y-2 text-sm">
        <p className="font-medium">{media.fileName}</p>
        <p className="text-muted-foreground">{video ? "Opening video" : "Opening image"}</p>
        {video && (
          <>
            <label className="flex items-center gap-2">
              <input
                type="checkbox"
                checked={media.soundEnabled}
                disabled={disabled}
                onChange={(event) =>
                  quizActions.updateIntroMedia({
                    soundEnabled: event.target.checked,
                  })
                }
              />
              <Volume2 className="size-4" aria-hidden /> Play sound
            </label>
            <label className="flex items-center gap-2">
              <input
                type="checkbox"
                checked={media.loop}
                disabled={disabled}
                onChange={(event) => quizActions.updateIntroMedia({ loop: event.target.checked })}
              />
              Loop until questions begin
            </label>
          </>
        )}
      </div>
    </div>
  );
}
