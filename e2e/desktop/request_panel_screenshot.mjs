// Saves docs/live-requests.png: the quick timer's live console in the real program under Xvfb
// while its local room holds a pastor's pending request for five more minutes and a team
// message, shown in the request panel, on the card and on the sidebar badge.
// Run: node e2e/desktop/request_panel_screenshot.mjs   (KORAVENT_BIN or build/koravent, and
// KORAVENT_SERVICES: the window signs in to the local account service to take part in its room)
import { sharedServices, signUpAccount } from "../lib/accountServices.mjs";
import { startRoom, waitFor } from "../web/join_page_room.mjs";
import { runQuickTimerInRoom } from "./operatorRoom.mjs";
import { REQUEST_BADGE } from "./pageScripts.mjs";
import { openPhoneSocket, pastorSender } from "./phoneSocket.mjs";
import { saveWindowScreenshot } from "./windowScreenshot.mjs";

const room = await startRoom({ account: await signUpAccount(sharedServices()) });
let pastor;
try {
  const { app } = room;
  const { port, pin } = room.room;
  await runQuickTimerInRoom(app);
  pastor = await openPhoneSocket(port, `/ws/${room.tokens.pastor}?pin=${pin}`);
  const sender = pastorSender(pastor, room.room, "Pastor Daniel");
  sender.message("The baptism runs long. Can the band hold the closing song?");
  sender.fiveMoreMinutes();
  await waitFor(async () => (await app.execute(REQUEST_BADGE)) === "2", {
    timeoutMs: 15_000,
    what: "both items in the inbox",
  });
  console.log(`saved ${await saveWindowScreenshot(app, "live-requests.png")}`);
} finally {
  pastor?.destroy();
  await room.stop();
}
