// Phones for the rooms of the real program: a phone-sized Chromium that opens role links on
// 127.0.0.1, one fresh context (its own session storage) per phone.
import { join, PHONE, text, waitForText } from "../web/join_page_room.mjs";
import { launchChromium } from "../web/harness.mjs";
import { waitFor } from "./harness.mjs";

export { join, text, waitForText };

export async function openPhones() {
  const browser = await launchChromium();
  return {
    // A phone on a role link; `deviceId()` is the id the join page made for itself.
    async open(link) {
      const context = await browser.newContext(PHONE);
      const page = await context.newPage();
      await page.goto(link);
      return {
        page,
        deviceId: () => page.evaluate(() => sessionStorage.getItem("dravemilDeviceId")),
        // The phone's connection state, as its pill shows it.
        showsConnection: (state) => waitForText(page, "#connection-pill", state),
        // The room card is up once the phone's socket opened.
        inRoom: () => page.locator("#room-card").waitFor({ state: "visible", timeout: 15_000 }),
        async say(message) {
          await page.fill("#message-input", message);
          await page.click("#send-button");
        },
        hears: (message) =>
          waitFor(async () => (await text(page, "#message-list")).includes(message), {
            timeoutMs: 15_000,
            what: `"${message}" on the phone`,
          }),
      };
    },
    close: () => browser.close(),
  };
}
