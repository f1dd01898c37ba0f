// Saves docs/collaboration-page.png: the Collaboration page of the real program under Xvfb with
// a local room started from it, while a pastor's phone has joined, asked for five more minutes
// and written to the team.
// Run: node e2e/desktop/collaboration_page_screenshot.mjs   (KORAVENT_BIN or build/koravent, and
// KORAVENT_SERVICES: the window signs in to the local account service to open the page)
import { sharedServices, signUpAccount } from "../lib/accountServices.mjs";
import { signInThroughDialog } from "./accountDialog.mjs";
import { collaborationPage, REQUEST_CENTRE } from "./collaborationPage.mjs";
import { createProfile, launch, startDisplay } from "./harness.mjs";
import { openPhoneSocket, sendMessageAndFiveMinutes } from "./phoneSocket.mjs";
import { saveWindowScreenshot } from "./windowScreenshot.mjs";

const display = await startDisplay();
const profile = createProfile();
let pastor;
try {
  const app = await launch(display, profile);
  await signInThroughDialog(app, await signUpAccount(sharedServices()));
  const page = collaborationPage(app);
  await page.open();
  await page.start("local");
  const room = await app.call("get_collaboration_room");
  const token = room.pastorUrl.slice(room.pastorUrl.lastIndexOf("/") + 1);
  pastor = await openPhoneSocket(room.port, `/ws/${token}?pin=${room.pin}`);
  const deviceId = sendMessageAndFiveMinutes(
    pastor,
    room,
    "Pastor Daniel",
    "The baptism runs long. Can the band hold the closing song?",
  );
  await page.shows("Pastor Daniel requests +5 minutes", { within: REQUEST_CENTRE });
  await page.shows(`${deviceId.slice(0, 8)} · active`);
  await page.shows("Communication is live");
  console.log(`saved ${await saveWindowScreenshot(app, "collaboration-page.png")}`);
  await app.call("stop_collaboration_room");
} finally {
  pastor?.destroy();
  await profile.dispose();
  await display.stop();
}
