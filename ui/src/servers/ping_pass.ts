import { acceptedStatus } from "./server_rules";
import type { ServerStatus } from "./types";

export const PING_WORKERS = 6;
export const PING_REPEAT_MS = 90_000;

// Pings the servers with six requests at a time until the queue is empty or the pass is
// cancelled; each accepted status is handed on, errors and answers after the cancel are dropped.
// Answers the cancel.
export function startPingPass(
  ids: readonly string[],
  ping: (id: string) => Promise<unknown>,
  onStatus: (id: string, status: ServerStatus) => void,
): () => void {
  const queue = [...ids];
  let cancelled = false;
  const worker = async () => {
    while (!cancelled && queue.length > 0) {
      const id = queue.shift()!;
      try {
        const status = acceptedStatus(await ping(id));
        if (!cancelled && status) onStatus(id, status);
      } catch {
        // A failed ping leaves the server's earlier status.
      }
    }
  };
  for (let index = 0; index < PING_WORKERS; index++) void worker();
  return () => {
    cancelled = true;
  };
}
