// Pictures of the program's window for the README, saved under docs/.
import fs from "node:fs";
import { fileURLToPath } from "node:url";

// Saves what the driver's current window shows as docs/<name> once the page drew its latest
// changes (two frames, then a moment for late layout). Answers the file's path.
export async function saveWindowScreenshot(app, name) {
  await app.executeAsync(
    `const done = arguments[arguments.length - 1];
     requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 500)));`,
  );
  const png = await app.request("GET", "/screenshot");
  const file = fileURLToPath(new URL(`../../docs/${name}`, import.meta.url));
  fs.mkdirSync(new URL("../../docs/", import.meta.url), { recursive: true });
  fs.writeFileSync(file, Buffer.from(png, "base64"));
  return file;
}
