import { acceptedStatus } from "./server_rules";
import type { ServerStatus } from "./types";

export const PING_WORKERS = 6;
export const PING_REPEAT_MS = 90_000;

// Pings the ids with the given number of workers sharing one queue; each worker stops taking ids
// once the pass is cancelled. Settles when every worker has stopped.
export async function drainPingQueue(
  ids: readonly string[],
  workers: number,
  pingOne: (id: string) => Promise<void>,
  cancelled: () => boolean,
): Promise<void> {
  const queue = [...ids];
  const worker = async () => {
    for (let id = queue.shift(); id !== undefined && !cancelled(); id = queue.shift()) await pingOne(id);
  };
  await Promise.all(Array.from({ length: Math.min(workers, ids.length) }, worker));
}

// Pings the servers with six requests at a time until the queue is empty or the pass is
// cancelled; each accepted status is handed on, errors and answers after the cancel are dropped.
// Answers the cancel.
export function startPingPass(
  ids: readonly string[],
  ping: (id: string) => Promise<unknown>,
  onStatus: (id: string, status: ServerStatus) => void,
): () => void {
  let cancelled = false;
  const pingOne = async (id: string) => {
    try {
      const status = acceptedStatus(await ping(id));
      if (!cancelled && status) onStatus(id, status);
    } catch {
      // A failed ping leaves the server's earlier status.
    }
  };
  void drainPingQueue(ids, PING_WORKERS, pingOne, () => cancelled);
  return () => {
    cancelled = true;
  };
}
