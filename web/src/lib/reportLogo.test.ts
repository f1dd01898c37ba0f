import { describe, expect, it } from "vitest";
import { processLogo, type DecodedLogo, type LogoCodec, type LogoOutcome } from "./reportLogo";

const JPEG = "data:image/jpeg;base64,";

interface Case {
  name: string;
  type: string;
  bytes?: number;
  // The decoded size, or null for bytes that do not decode.
  decoded?: { width: number; height: number } | null;
  // What the encoder hands back for the size it was asked for.
  encoded?: (width: number, height: number) => string | null;
  outcome: LogoOutcome;
  encodedAt?: [number, number, number];
}

const AT_LIMIT = JPEG + "A".repeat(950_000 - JPEG.length);
const jpegOfSize = (width: number, height: number) => `${JPEG}${width}x${height}`;

const cases: Case[] = [
  {
    name: "a GIF is refused before decoding",
    type: "image/gif",
    outcome: { ok: false, error: "Use a PNG, JPEG or WebP image." },
  },
  {
    name: "a file of 2,000,001 bytes is refused before decoding",
    type: "image/png",
    bytes: 2_000_001,
    outcome: { ok: false, error: "Logo must be smaller than 2 MB." },
  },
  {
    name: "bytes that do not decode",
    type: "image/jpeg",
    decoded: null,
    outcome: { ok: false, error: "Koravent could not read that image." },
  },
  {
    name: "a 4000 × 3000 photograph becomes 320 × 240",
    type: "image/jpeg",
    bytes: 2_000_000,
    decoded: { width: 4000, height: 3000 },
    outcome: { ok: true, dataUrl: jpegOfSize(320, 240) },
    encodedAt: [320, 240, 0.86],
  },
  {
    name: "a 1 × 10000 strip keeps one pixel of width",
    type: "image/webp",
    decoded: { width: 1, height: 10_000 },
    outcome: { ok: true, dataUrl: jpegOfSize(1, 240) },
    encodedAt: [1, 240, 0.86],
  },
  {
    name: "a small logo is never enlarged",
    type: "image/png",
    decoded: { width: 200, height: 100 },
    outcome: { ok: true, dataUrl: jpegOfSize(200, 100) },
    encodedAt: [200, 100, 0.86],
  },
  {
    name: "no drawing surface",
    type: "image/png",
    decoded: { width: 200, height: 100 },
    encoded: () => null,
    outcome: { ok: false, error: "Koravent could not process that image." },
  },
  {
    name: "a webview that hands back PNG instead of JPEG",
    type: "image/png",
    decoded: { width: 200, height: 100 },
    encoded: () => "data:image/png;base64,iVBORw0KGgo=",
    outcome: { ok: false, error: "Koravent could not process that image." },
  },
  {
    name: "a result of exactly 950,000 characters is kept",
    type: "image/png",
    decoded: { width: 640, height: 240 },
    encoded: () => AT_LIMIT,
    outcome: { ok: true, dataUrl: AT_LIMIT },
  },
  {
    name: "a result of 950,001 characters",
    type: "image/png",
    decoded: { width: 640, height: 240 },
    encoded: () => JPEG + "A".repeat(950_001 - JPEG.length),
    outcome: {
      ok: false,
      error: "That logo is still too large after resizing. Try a simpler image.",
    },
  },
];

function fakeCodec(entry: Case) {
  const calls = { decoded: 0, released: 0, encodedAt: undefined as number[] | undefined };
  const codec: LogoCodec = {
    async decode() {
      calls.decoded += 1;
      if (!entry.decoded) return null;
      const image: DecodedLogo = {
        ...entry.decoded,
        encodeJpeg(width, height, quality) {
          calls.encodedAt = [width, height, quality];
          return (entry.encoded ?? jpegOfSize)(width, height);
        },
        release: () => void (calls.released += 1),
      };
      return image;
    },
  };
  return { codec, calls };
}

describe("processing the organisation logo", () => {
  it.each(cases)("$name", async (entry) => {
    const { codec, calls } = fakeCodec(entry);
    const file = new Blob([new Uint8Array(entry.bytes ?? 1000)], { type: entry.type });
    expect(await processLogo(file, codec)).toEqual(entry.outcome);
    if (entry.decoded === undefined) expect(calls.decoded).toBe(0);
    if (entry.decoded) expect(calls.released).toBe(1);
    if (entry.encodedAt) expect(calls.encodedAt).toEqual(entry.encodedAt);
  });
});
