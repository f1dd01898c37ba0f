import type { CSSProperties, ReactNode } from "react";
import { formatClock } from "../../stores/timerStore";
import { fontStacks, type OutputSettings } from "../../stores/outputsStore";
import { StageClock } from "./StageClock";
import type { StageContent, StageFace } from "./stageContent";
import { pulses } from "./stageContent";
import { hasStageHeader, StageHeader } from "./StageHeader";
import { digitColour, digitSize, identifySizes, placementOf } from "./stageLayout";
import { StageMedia } from "./StageMedia";
import { StageTicker } from "./StageTicker";
import "./stage.css";

export type CanvasVariant = "preview" | "fullscreen";

interface StageCanvasProps {
  variant: CanvasVariant;
  face: StageFace;
  look: OutputSettings;
  content: StageContent;
  pulseOn: boolean;
  identify: { label: string; number: number };
}

// The canvas is a size container: every size inside is a share of its width or height.
export function CanvasFrame({
  variant,
  style,
  children,
  face,
}: {
  variant: CanvasVariant;
  style: CSSProperties;
  children?: ReactNode;
  face: string;
}) {
  return (
    <div
      data-testid="output-canvas"
      data-face={face}
      className="relative h-full w-full overflow-hidden"
      style={{
        containerType: "size",
        ...(variant === "fullscreen" ? { minHeight: "100vh" } : {}),
        ...style,
      }}
    >
      {children}
    </div>
  );
}

export function StageCanvas({ variant, face, look, content, pulseOn, identify }: StageCanvasProps) {
  if (face === "black")
    return <CanvasFrame variant={variant} face={face} style={{ backgroundColor: "#000000" }} />;
  const tickerTop = look.tickerPosition === "top";
  const showTicker = face === "timer" && content.message !== "";
  return (
    <CanvasFrame
      variant={variant}
      face={face}
      style={{
        backgroundColor: look.transparentBackground ? "transparent" : look.background,
        color: look.foreground,
        fontFamily: fontStacks[look.font],
      }}
    >
      {!look.transparentBackground && <StageMedia look={look} />}
      <div
        className="relative flex h-full w-full"
        style={{ flexDirection: tickerTop ? "column-reverse" : "column" }}
      >
        {face === "identify" && <IdentifyCard look={look} identify={identify} />}
        {face === "message" && <MessageFace message={content.message} />}
        {face === "timer" && hasStageHeader(look) && (
          <StageHeader
            look={look}
            programmeName={content.programmeName}
            nextTitle={content.nextTitle}
          />
        )}
        {face === "timer" && <MainArea look={look} content={content} pulseOn={pulseOn} />}
        {showTicker && <StageTicker message={content.message} look={look} />}
      </div>
    </CanvasFrame>
  );
}

function IdentifyCard({ look, identify }: Pick<StageCanvasProps, "look" | "identify">) {
  const sizes = identifySizes(look.timerSize);
  return (
    <div
      data-testid="stage-identify"
      className="flex flex-1 flex-col items-center justify-center text-center"
    >
      <div className="uppercase" style={{ fontSize: sizes.label, letterSpacing: "0.2em" }}>
        {identify.label}
      </div>
      <div className="font-bold" style={{ fontSize: sizes.number, lineHeight: 1 }}>
        {identify.number}
      </div>
    </div>
  );
}

function MessageFace({ message }: { message: string }) {
  return (
    <div className="flex flex-1 items-center justify-center" style={{ padding: "8cqh 7cqw" }}>
      <p
        data-testid="stage-message"
        className="text-center font-bold"
        style={{ maxWidth: "88cqw", fontSize: "min(11cqw, 18cqh)", textWrap: "balance" }}
      >
        {message}
      </p>
    </div>
  );
}

function MainArea({ look, content, pulseOn }: Pick<StageCanvasProps, "look" | "content" | "pulseOn">) {
  const placement = placementOf(look.timerPosition);
  const tickerTop = look.tickerPosition === "top";
  const title = look.showProgrammeInfo ? content.currentTitle : null;
  const clock = look.showCurrentTime ? (
    <StageClock
      size={look.currentTimeSize}
      colour={look.currentTimeColour}
      canvasBackground={look.background}
      side={tickerTop ? "below" : "above"}
    />
  ) : null;
  return (
    <div
      className="flex min-h-0 w-full flex-1 flex-col"
      style={{ padding: "4cqh 4cqw", ...placement }}
    >
      {title && (
        <div
          data-testid="stage-current-item"
          className="truncate uppercase"
          style={{ fontSize: "4cqh", opacity: 0.75, maxWidth: "90cqw", marginBottom: "2cqh" }}
        >
          {title}
        </div>
      )}
      {!tickerTop && clock}
      <div
        data-testid="stage-digits"
        className={pulses(content.colour, pulseOn) ? "koravent-stage-pulse" : undefined}
        style={{
          color: digitColour(content.colour, look.colours),
          fontWeight: look.fontWeight,
          fontSize: digitSize(look.timerSize, look.timerScale),
          fontVariantNumeric: "tabular-nums",
          letterSpacing: "-0.02em",
          lineHeight: 1,
          whiteSpace: "nowrap",
        }}
      >
        {formatClock(content.remaining)}
      </div>
      {tickerTop && clock}
    </div>
  );
}
