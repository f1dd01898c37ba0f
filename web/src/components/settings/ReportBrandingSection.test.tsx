import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const SETTINGS_KEY = "koravent.settings.v1";
const LOGO = "data:image/jpeg;base64,/9j/4AAQ";

beforeEach(() => {
  localStorage.clear();
  vi.resetModules();
});
afterEach(cleanup);

async function renderBranding(settings: Record<string, unknown>) {
  localStorage.setItem(SETTINGS_KEY, JSON.stringify({ revision: 1, updatedAt: 1, settings }));
  const { ReportBrandingSection } = await import("./ReportBrandingSection");
  render(<ReportBrandingSection />);
}

const previewLine = () => screen.getByText("Report preview:", { exact: false }).textContent;

describe("the Report branding section", () => {
  it.each([
    {
      stored: {},
      hint: "Logo and colour used on your organisation reports. These visual assets stay on this device.",
      preview: "Report preview: Koravent without a logo.",
      chooser: "Upload logo",
    },
    {
      stored: { organisationName: "Grace Church", organisationLogoDataUrl: LOGO },
      hint: "Logo and colour used on Grace Church reports. These visual assets stay on this device.",
      preview: "Report preview: Grace Church with your logo.",
      chooser: "Replace logo",
    },
  ])("names $preview", async ({ stored, hint, preview, chooser }) => {
    await renderBranding(stored);
    expect(await screen.findByText(hint)).toBeTruthy();
    expect(previewLine()).toBe(preview);
    expect(screen.getByLabelText(chooser)).toBeTruthy();
  });

  it("shows why a file was refused and keeps the stored logo", async () => {
    await renderBranding({ organisationLogoDataUrl: LOGO });
    const chooser = await screen.findByLabelText("Replace logo");
    fireEvent.change(chooser, {
      target: { files: [new File(["GIF89a"], "logo.gif", { type: "image/gif" })] },
    });
    expect((await screen.findByRole("alert")).textContent).toBe("Use a PNG, JPEG or WebP image.");
    expect(JSON.parse(localStorage.getItem(SETTINGS_KEY)!).settings.organisationLogoDataUrl).toBe(
      LOGO,
    );
    expect(screen.getByRole("img", { name: "Organisation logo preview" })).toBeTruthy();
  });
});
