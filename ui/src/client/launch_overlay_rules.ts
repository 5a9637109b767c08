import type { AppState } from "../shell/types";
import type { ClientLaunchKind } from "./launch_event";

export const OVERLAY_TICK_MS = 500;
export const DONE_SHOWN_MS = 1_600;
export const RUNNING_LIMIT_MS = 90_000;
export const IDLE_GRACE_MS = 2_500;

// What the launch overlay does at a moment: the game is ready ("done", it closes a little
// later), it is no longer needed ("close"), or it keeps waiting.
export function overlayStep(kind: ClientLaunchKind, elapsedMs: number, state: Pick<AppState, "busy" | "running" | "game_ready">): "done" | "close" | "wait" {
  if (kind === "play" && state.running && state.game_ready) return "done";
  if (kind === "play" && state.running && elapsedMs > RUNNING_LIMIT_MS) return "close";
  if (!state.busy && !state.running && elapsedMs >= IDLE_GRACE_MS) return "close";
  return "wait";
}

// How long until the time alone could change the step for this state (the end of the grace for
// an idle core, the limit for a running game that never said it was ready), or null when only a
// change of state can.
export function nextStepIn(kind: ClientLaunchKind, elapsedMs: number, state: Pick<AppState, "busy" | "running">): number | null {
  if (!state.busy && !state.running && elapsedMs < IDLE_GRACE_MS) return IDLE_GRACE_MS - elapsedMs;
  if (kind === "play" && state.running && elapsedMs <= RUNNING_LIMIT_MS) return RUNNING_LIMIT_MS - elapsedMs + 1;
  return null;
}
