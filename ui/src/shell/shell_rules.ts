import { isCancellation } from "../activity/notices";
import type { AppState, CoreEventMessage, NewsArticle, StateCommandName } from "./types";

// How the last Java check or download ended when it failed: its text, and whether it was the
// download.
export interface JavaFailure {
  text: string;
  download: boolean;
}

// How a job of the core ended, as the core says in the job's last event: done, failed with its
// text, cancelled, or stopped for want of something only the player can give (a Java that runs).
export type JobEnd = Extract<CoreEventMessage["event"], { kind: "job_ended" }>["result"];

// What one core event changes in the shell: a status text for the activity log, the end of a job,
// the progress (a percentage of the status that counts it, or null to clear it), the news list,
// and the failure the Java panel tells (null once a check or download went well or was
// cancelled); an absent field changes nothing.
export interface CoreEventEffect {
  log?: string;
  ended?: JobEnd;
  progress?: number | null;
  news?: NewsArticle[];
  java?: JavaFailure | null;
}

// The error text of a result object, or null for a success.
function failureOf(result: unknown): string | null {
  return result !== null && typeof result === "object" && "Err" in result && typeof result.Err === "string" ? result.Err : null;
}

export function coreEventEffect(message: CoreEventMessage): CoreEventEffect {
  const event = message.event;
  const effect: CoreEventEffect = {};
  if (event.kind === "status") effect.log = event.result;
  // A status without a count is a step still being prepared: the last count no longer holds.
  if (event.kind === "status") effect.progress = null;
  // Multiplied first: 29 of 100 is 29 %, where (29 / 100) * 100 is a hair under it, shown as 28 %.
  if (message.progress && message.progress.total > 0) effect.progress = (message.progress.current * 100) / message.progress.total;
  // Every job the core started ends in this one event, whatever event carried its result.
  if (event.kind === "job_ended") {
    effect.progress = null;
    effect.ended = event.result;
  }
  if (event.kind === "java_checked" || event.kind === "java_installed") {
    const failure = failureOf(event.result);
    effect.java = failure === null || isCancellation(failure) ? null : { text: failure, download: event.kind === "java_installed" };
  }
  if (event.kind === "news" && "Ok" in event.result) effect.news = event.result.Ok;
  return effect;
}

// The combination the automatic Java check is for, or null while no check may be sent (no
// version chosen, the core busy or failed, or the Versions screen working).
export function javaCheckKey(state: AppState, versionsWorking: boolean): string | null {
  if (state.busy || versionsWorking || state.load_failed || !state.selected_version) return null;
  return JSON.stringify([state.selected_profile ?? "", state.selected_version, state.settings?.java_path ?? ""]);
}

// Whether the game started or ended between two states; a first state without a running game
// changes nothing, one with a running game counts as a start.
export function launchTransition(previous: boolean | null, running: boolean): "started" | "ended" | null {
  if (previous === running || (previous === null && !running)) return null;
  return running ? "started" : "ended";
}

// The game a job works on, as the status strip names it.
export interface JobGame {
  loader: string;
  version: string;
}

// The game the command's job works on when it is not the chosen one: a version installed from
// the Versions page or Home, or a profile installed or played from its card. Null for every other
// command (a launch works on the chosen game).
export function jobGame(command: StateCommandName, args: unknown, state: AppState): JobGame | null {
  const given = (args ?? {}) as { mc?: unknown; loader?: unknown; id?: unknown; operation?: unknown };
  if (command === "install_version" && typeof given.mc === "string" && typeof given.loader === "string") {
    return { loader: given.loader, version: given.mc };
  }
  const forProfile = command === "install_profile" || (command === "profile_action" && given.operation === "play");
  const profile = forProfile ? state.profiles.find((entry) => entry.id === given.id) : undefined;
  return profile ? { loader: profile.loader, version: profile.version } : null;
}
