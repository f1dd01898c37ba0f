// The part of Node's net module the tests use to find a loopback port with nothing on it.
declare module "node:net" {
  interface Server {
    listen(port: number, host: string, ready: () => void): Server;
    address(): { port: number } | string | null;
    close(done: () => void): Server;
  }
  export function createServer(): Server;
}
