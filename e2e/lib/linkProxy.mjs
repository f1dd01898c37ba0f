// A TCP forwarder on 127.0.0.1 in front of a room's server (the relay or a LAN room), so a test
// can take a screen's link away and give it back without touching the room: cut() drops every
// forwarded connection and turns new ones away at once, as a lost network does; silence() keeps
// every connection up, and takes new ones, but passes nothing either way, as a stuck network or
// proxy does; restore() lets everything through again. A page loaded through it opens its socket
// through it as well.
import net from "node:net";

export async function startLinkProxy(targetPort) {
  const pairs = new Set();
  let cut = false;
  let silent = false;
  const pass = ({ client, upstream }) => {
    client.pipe(upstream);
    upstream.pipe(client);
  };
  // What either end sends waits, unread, until the pair passes again.
  const hold = ({ client, upstream }) => {
    client.unpipe(upstream);
    upstream.unpipe(client);
    client.pause();
    upstream.pause();
  };
  const server = net.createServer((client) => {
    if (cut) {
      client.destroy();
      return;
    }
    const upstream = net.connect(targetPort, "127.0.0.1");
    const pair = { client, upstream };
    pairs.add(pair);
    const drop = () => {
      client.destroy();
      upstream.destroy();
      pairs.delete(pair);
    };
    for (const end of [client, upstream]) {
      end.on("error", drop);
      end.on("close", drop);
    }
    if (silent) hold(pair);
    else pass(pair);
  });
  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", resolve);
  });
  const { port } = server.address();
  const dropAll = () => {
    for (const { client, upstream } of pairs) {
      client.destroy();
      upstream.destroy();
    }
    pairs.clear();
  };
  return {
    origin: `http://127.0.0.1:${port}`,
    // The same address on the proxy's port.
    through(url) {
      const proxied = new URL(url);
      proxied.port = String(port);
      return proxied.href;
    },
    cut() {
      cut = true;
      dropAll();
    },
    silence() {
      silent = true;
      for (const pair of pairs) hold(pair);
    },
    restore() {
      cut = false;
      if (silent) {
        silent = false;
        for (const pair of pairs) pass(pair);
      }
    },
    async close() {
      cut = true;
      dropAll();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}
