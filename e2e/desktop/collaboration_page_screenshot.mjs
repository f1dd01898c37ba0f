// Saves docs/collaboration-page.png: the Collaboration page of the real program under Xvfb with
// a local room started from it, a pastor's phone joined and its message read in the team chat.
// Run: node e2e/desktop/collaboration_page_screenshot.mjs   (KORAVENT_BIN or build/koravent, and
// KORAVENT_SERVICES: the window signs in to the local account service to open the page)
import { sharedServices, signUpAccount } from "../lib/accountServices.mjs";
import { signInThroughDialog } from "./accountDialog.mjs";
import { collaborationPage, REQUEST_CENTRE, TEAM_CHAT } from "./collaborationPage.mjs";
import { createProfile, launch, startDisplay } from "./harness.mjs";
import { openPhoneSocket, pastorSender } from "./phoneSocket.mjs";
import { saveWindowScreenshot } from "./windowScreenshot.mjs";

const MESSAGE = "Doors open in five minutes. The welcome video is cued.";

const display = await startDisplay();
const profile = createProfile();
let pastor;
try {
  const app = await launch(display, profile);
  // Tall enough for the whole page down to the team chat.
  await app.request("POST", "/window/rect", { width: 1280, height: 1400 });
  await signInThroughDialog(app, await signUpAccount(sharedServices()));
  const page = collaborationPage(app);
  await page.open();
  await page.start("local");
  const room = await app.call("get_collaboration_room");
  const token = room.pastorUrl.slice(room.pastorUrl.lastIndexOf("/") + 1);
  pastor = await openPhoneSocket(room.port, `/ws/${token}?pin=${room.pin}`);
  const sender = pastorSender(pastor, room, "Pastor Daniel");
  sender.message(MESSAGE);
  await page.shows(MESSAGE, { within: TEAM_CHAT });
  // Read: the message leaves the Request Centre and its card, and stays in the chat.
  await page.click("Done", REQUEST_CENTRE);
  await page.shows("No pending requests.", { within: REQUEST_CENTRE });
  await page.shows(`${sender.deviceId.slice(0, 8)} · active`);
  await page.shows("Communication is live");
  console.log(`saved ${await saveWindowScreenshot(app, "collaboration-page.png")}`);
  await app.call("stop_collaboration_room");
} finally {
  pastor?.destroy();
  await profile.dispose();
  await display.stop();
}
