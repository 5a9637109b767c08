// The parts of the native records that the first page reads. The full records are the core's
// `AppState`, `StateReply` and core event payloads.

export interface Named {
  id: string;
  name: string;
}

export interface AppState {
  accounts: Named[];
  profiles: Named[];
  selected_account: string | null;
  selected_profile: string | null;
  selected_version: string | null;
  versions: { id: string }[];
  status: string;
  busy: boolean;
  running: boolean;
  load_failed: boolean;
}

export interface StateReply {
  state: AppState;
  news: unknown[] | null;
}

export type EventResult = { Ok: unknown } | { Err: string };

export interface CoreEventMessage {
  sequence: number;
  event: { kind: string; result: EventResult | string | null };
  progress?: { current: number; total: number };
}

export const stateEvent = "zenvarlauncher://state";
export const catalogEvent = "zenvarlauncher://catalog";
export const coreEvent = "zenvarlauncher://core-event";
