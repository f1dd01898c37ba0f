// A TCP forwarder on 127.0.0.1 in front of a room's server (the relay or a LAN room), so a test
// can take a screen's link away and give it back without touching the room: cut() drops every
// forwarded connection and turns new ones away at once, as a lost network does; restore() lets
// them through again. A page loaded through it opens its socket through it as well.
import net from "node:net";

export async function startLinkProxy(targetPort) {
  const pairs = new Set();
  let cut = false;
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
    client.pipe(upstream);
    upstream.pipe(client);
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
    restore() {
      cut = false;
    },
    async close() {
      cut = true;
      dropAll();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}
