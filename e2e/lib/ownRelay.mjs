// A relay of the test's own from the build, trusting the shared stack's account service (its
// address and signing secret), so the program's sessions create rooms on it. Unlike the shared
// relay it can be restarted under a test: stop() and start again on the same port, as a
// deployment's restart does, and every room is gone (the relay keeps them in memory only).
import { spawn } from "node:child_process";
import { join } from "node:path";

import { accountsPublicKey, exited } from "./accountServices.mjs";

function relayBinary() {
  const build = process.env.KORAVENT_BUILD_DIR;
  if (!build)
    throw new Error("KORAVENT_BUILD_DIR must name the build whose relay runs");
  return join(build, "koravent-relay");
}

// Starts the relay on `port` (0: a free one) and resolves once it listens, with its address.
// `flags` are further command-line flags (its limits, say).
export async function startOwnRelay(services, { port = 0, flags = [] } = {}) {
  if (!services.secretFile)
    throw new Error("the shared services name no signing secret");
  const publicUrl =
    port === 0 ? [] : ["--public-url", `http://127.0.0.1:${port}`];
  const child = spawn(
    relayBinary(),
    [
      "--address",
      "127.0.0.1",
      "--port",
      String(port),
      ...publicUrl,
      "--accounts-url",
      services.accounts,
      "--accounts-public-key",
      accountsPublicKey(),
      "--secret-file",
      services.secretFile,
      ...flags,
    ],
    { stdio: ["ignore", "pipe", "pipe"] },
  );
  let errors = "";
  child.stderr.on("data", (chunk) => (errors = (errors + chunk).slice(-2000)));
  const url = await new Promise((resolve, reject) => {
    let out = "";
    const timer = setTimeout(
      () => fail("printed no address within 60 s"),
      60_000,
    );
    function fail(why) {
      child.kill("SIGKILL");
      reject(new Error(`the own relay ${why}\n${errors}`));
    }
    child.on("exit", (code) => {
      clearTimeout(timer);
      fail(`ended (exit ${code})`);
    });
    child.stdout.on("data", (chunk) => {
      out += chunk;
      const address = /listening on (\S+)/.exec(out)?.[1];
      if (address === undefined) return;
      clearTimeout(timer);
      child.removeAllListeners("exit");
      resolve(address);
    });
  });
  child.stdout.resume();
  return {
    url,
    port: Number(new URL(url).port),
    // The process stops where it is, its connections left open, as a hung server's are; thaw()
    // lets it run on.
    freeze() {
      child.kill("SIGSTOP");
    },
    thaw() {
      child.kill("SIGCONT");
    },
    async stop() {
      child.kill("SIGCONT");
      child.kill("SIGTERM");
      await exited(child, 30_000);
      if (child.exitCode === null && child.signalCode === null) {
        child.kill("SIGKILL");
        await exited(child, 10_000);
      }
    },
  };
}

// The relay stopped and started again on its port, with no rooms.
export async function restartOwnRelay(services, relay) {
  await relay.stop();
  return startOwnRelay(services, { port: relay.port });
}
