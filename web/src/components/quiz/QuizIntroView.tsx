// The opening screen: the intro image or video filling a black frame, with the quiz name over it.
import { useStoredMediaUrl } from "../../lib/useStoredMedia";
import type { QuizIntroMedia, QuizState } from "../../stores/quizStore";

export function QuizIntroView({ quiz, media }: { quiz: QuizState; media: QuizIntroMedia }) {
  const url = useStoredMediaUrl(media.mediaKey);
  return (
    <div className="absolute inset-0 bg-black">
      {url !== null &&
        (media.type === "video" ? (
          <video
            data-testid="quiz-intro-video"
            className="absolute inset-0 h-full w-full object-cover"
            src={url}
            autoPlay
            playsInline
            muted={!media.soundEnabled}
            loop={media.loop}
          />
        ) : (
          <img
            data-testid="quiz-intro-image"
            className="absolute inset-0 h-full w-full object-cover"
            src={url}
            alt=""
          />
        ))}
      <div
        className="absolute inset-x-0 bottom-0 bg-gradient-to-t from-black/80 to-transparent text-center text-white"
        style={{ padding: "6cqh 6cqw" }}
      >
        <p
          className="font-semibold uppercase tracking-[0.2em] opacity-80"
          style={{ fontSize: "3cqh" }}
        >
          Ready to begin
        </p>
        <h1 className="font-bold" style={{ fontSize: "8cqh" }}>
          {quiz.name}
        </h1>
      </div>
    </div>
  );
}
