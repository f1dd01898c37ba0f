// The script bridge that the Koravent desktop host injects into every page at document start.
// Its presence is what tells the web interface that it runs inside the desktop app.
interface KoraventHostBridge {
  // Resolves with the command's JSON value; rejects with a plain string.
  invoke(command: string, args?: object): Promise<unknown>;
  // The label of the native window this page lives in ("main", "koravent-output-…").
  readonly label: string;
  // Subscribes to an event sent from native code; returns the unsubscribe function.
  listen(event: string, handler: (payload: unknown) => void): () => void;
}

interface Window {
  __KORAVENT_HOST__?: KoraventHostBridge;
}
