// The audience's view of the quiz, drawn from one state: the opening screen, a participant's
// performance, the leaderboard or the current question. It fills the quiz display window and
// the page's preview; every size is a share of the canvas, so both look alike.
import type { ReactNode } from "react";
import type { QuizState } from "../../stores/quizStore";
import { QuizIntroView } from "./QuizIntroView";
import { QuizLeaderboardView } from "./QuizLeaderboardView";
import { QuizPerformanceView } from "./QuizPerformanceView";
import { QuizQuestionView } from "./QuizQuestionView";

interface QuizCanvasProps {
  quiz: QuizState;
  fullscreen?: boolean;
}

export type QuizFace = "intro" | "participant" | "leaderboard" | "question";

// The opening screen needs its media; without it the question view shows.
export function quizFace(quiz: QuizState): QuizFace {
  if (quiz.audienceView === "intro") return quiz.introMedia !== null ? "intro" : "question";
  return quiz.audienceView;
}

export function QuizCanvas({ quiz, fullscreen = false }: QuizCanvasProps) {
  const face = quizFace(quiz);
  return (
    <div
      data-testid="quiz-canvas"
      data-face={face}
      className="relative h-full w-full overflow-hidden bg-stage text-stage-foreground"
      style={{
        containerType: "size",
        ...(fullscreen ? { minHeight: "100vh" } : {}),
      }}
    >
      {faceView(face, quiz)}
    </div>
  );
}

function faceView(face: QuizFace, quiz: QuizState): ReactNode {
  switch (face) {
    case "intro":
      return quiz.introMedia && <QuizIntroView quiz={quiz} media={quiz.introMedia} />;
    case "participant":
      return <QuizPerformanceView quiz={quiz} />;
    case "leaderboard":
      return <QuizLeaderboardView quiz={quiz} />;
    case "question":
      return <QuizQuestionView quiz={quiz} />;
    default:
      return face satisfies never;
  }
}
