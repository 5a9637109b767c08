// The native records the shell and the screens read: the generated types of the native side's
// declarations (bridge/generated), and what the shell builds on them.

import type { ArgumentList, ArgumentsOf, CommandName, ReplyOf, StateReply } from "../bridge";

export type {
  Account,
  AppState,
  CatalogUpdate,
  CatalogVersion,
  CoreEventMessage,
  Loader,
  LockRefusal,
  NewsArticle,
  Profile,
  Settings,
  StateReply,
} from "../bridge";

// The commands that answer the state reply, which `run` sends.
export type StateCommandName = { [C in CommandName]: ReplyOf<C> extends StateReply ? C : never }[CommandName];

// Sends a state command and takes its reply into the shell; resolves with nothing when it failed.
// A failure goes to the activity log and then to `refused` when it is given (the screen shows it
// in place), else to the shell's failure alert.
export interface Run {
  <C extends StateCommandName>(command: C, ...args: ArgumentList<C>): Promise<StateReply | undefined>;
  <C extends StateCommandName>(command: C, args: ArgumentsOf<C>, refused: (text: string) => void): Promise<StateReply | undefined>;
}

export const stateEvent = "zenvarlauncher://state";
export const catalogEvent = "zenvarlauncher://catalog";
export const coreEvent = "zenvarlauncher://core-event";
