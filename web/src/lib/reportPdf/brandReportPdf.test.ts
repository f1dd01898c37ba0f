// @vitest-environment node
import { createCanvas } from "@napi-rs/canvas";
import { describe, expect, it } from "vitest";
import { readPdf, type PageReading } from "../../test/pdfReadBack";
import { brandReportPdf, type ReportBranding } from "./brandReportPdf";
import { addFooters, framedPage } from "./frame";
import { writeReportPdf } from "./writeReportPdf";

const pages = [framedPage("Executive report"), framedPage("Time allocation")];
addFooters(pages);
const document = writeReportPdf(pages);

const brand = (branding: Partial<ReportBranding>) =>
  brandReportPdf(document, {
    organisationName: "",
    logoDataUrl: null,
    accentColor: "#087a38",
    ...branding,
  }).then(readPdf);

const logo = (width: number, height: number, type: "image/png" | "image/jpeg") => {
  const canvas = createCanvas(width, height);
  const context = canvas.getContext("2d");
  context.fillStyle = "#1a4d80";
  context.fillRect(0, 0, width, height);
  return `data:${type};base64,${canvas.toBuffer(type as "image/png").toString("base64")}`;
};

// The branding's name stands where the wordmark was, 44 points below the top.
const brandName = (page: PageReading | undefined) => page?.texts.find((text) => text.y === 798);
const topBand = (page: PageReading | undefined) =>
  page?.fills.filter((fill) => fill.y === 832 && fill.height === 10).at(-1);

describe("brandReportPdf", () => {
  it.each([
    ["#ff0000", "#ff0000"],
    ["#A0b1C2", "#a0b1c2"],
    ["#FFF", "#057a38"],
    [null, "#057a38"],
  ])("paints the top band of every page in %s as %s", async (accentColor, colour) => {
    const read = await brand({ accentColor, organisationName: "Grace Church" });
    for (const page of read) {
      expect(topBand(page)).toMatchObject({ x: 0, width: 595, colour });
      expect(brandName(page)).toMatchObject({ text: "Grace Church", x: 42, size: 14 });
    }
  });

  it("covers the wordmark and shows KORAVENT when there is no name", async () => {
    const [page] = await brand({});
    expect(page?.fills).toContainEqual({
      x: 39,
      y: 784,
      width: 270,
      height: 37,
      colour: "#ffffff",
    });
    expect(brandName(page)?.text).toBe("KORAVENT");
  });

  it.each([
    ["a tall PNG", 10, 40, "image/png", { x: 42, y: 789.5, width: 6.5, height: 26 }],
    ["a wide JPEG", 400, 20, "image/jpeg", { x: 42, y: 797.75, width: 190, height: 9.5 }],
  ] as const)("draws %s logo within 190 by 26 points, centred on the band", async (...args) => {
    const [, width, height, type, area] = args;
    const [page] = await brand({
      organisationName: "Grace",
      logoDataUrl: logo(width, height, type),
    });
    expect(page?.images).toHaveLength(1);
    const [image] = page?.images ?? [];
    for (const [key, value] of Object.entries(area)) {
      expect(image?.[key as keyof typeof area]).toBeCloseTo(value, 4);
    }
    expect(brandName(page)).toBeUndefined();
  });

  it.each([
    ["data:image/png;base64,AAAA"],
    ["data:image/jpeg;base64,not base64!"],
    ["no comma at all"],
  ])("gives the name when the logo %j cannot be read", async (logoDataUrl) => {
    const [page] = await brand({ organisationName: "Grace", logoDataUrl });
    expect(page?.images).toEqual([]);
    expect(brandName(page)?.text).toBe("Grace");
  });

  it("shrinks a long name to 252 points, but never below 8 pt", async () => {
    const [medium] = await brand({
      organisationName: "Grace Community Church of the Holy Trinity",
    });
    expect(brandName(medium)?.size).toBeLessThan(14);
    expect(brandName(medium)?.size).toBeGreaterThan(8);
    // pdf.js measures with its own copy of the font's widths: about 252 points.
    expect(brandName(medium)?.width).toBeGreaterThan(245);
    expect(brandName(medium)?.width).toBeLessThan(259);
    const name = "Grace Community Church ".repeat(5);
    const [long] = await brand({ organisationName: `  ${name}` });
    expect(brandName(long)).toMatchObject({ text: name.slice(0, 80), size: 8 });
  });

  it.each([
    ["Église Saint-Jean", "Église Saint-Jean"],
    ["Grace “Hope” – Łódź", "Grace “Hope” – ?ódz"],
    ["St. Mary’s 🙏", "St. Mary’s ??"],
    ["Εκκλησία", "KORAVENT"],
    ["서울교회", "KORAVENT"],
    ["🙏 ✝", "KORAVENT"],
  ])("draws the name %j as %j", async (organisationName, shown) => {
    const [page] = await brand({ organisationName });
    expect(brandName(page)?.text).toBe(shown);
  });

  it("leaves a document without name, logo or colour as it is", async () => {
    const branding = { organisationName: "  ", logoDataUrl: null, accentColor: null };
    expect(await brandReportPdf(document, branding)).toBe(document);
  });
});
