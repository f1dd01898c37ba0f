// The reference the room server's load figures are compared with: a plain broadcast server on
// Node's ws. Every text frame that is JSON goes, unchanged, to every open connection, the
// sender included; nothing else is checked. Prints its port, ends when its stdin closes.
import { WebSocketServer } from "ws";

const server = new WebSocketServer({
  host: "127.0.0.1",
  port: 0,
  perMessageDeflate: false,
  maxPayload: 64 * 1024,
});

server.on("connection", (socket) => {
  socket.on("message", (data, isBinary) => {
    if (isBinary) return;
    try {
      JSON.parse(data.toString());
    } catch {
      return;
    }
    for (const client of server.clients) {
      if (client.readyState === 1) client.send(data, { binary: false });
    }
  });
});

server.on("listening", () => {
  process.stdout.write(`${server.address().port}\n`);
});

process.stdin.on("end", () => process.exit(0));
process.stdin.resume();
