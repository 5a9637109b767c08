// The native records the shell and the screens read: the generated types of the native side's
// declarations (bridge/generated), and what the shell builds on them.

import type { ArgumentList, CommandName, ReplyOf, StateReply } from "../bridge";

export type {
  Account,
  AppState,
  CatalogUpdate,
  CatalogVersion,
  CoreEventMessage,
  Loader,
  NewsArticle,
  Profile,
  Settings,
  StateReply,
} from "../bridge";

// The commands that answer the state reply, which `run` sends.
export type StateCommandName = { [C in CommandName]: ReplyOf<C> extends StateReply ? C : never }[CommandName];

// Sends a state command and takes its reply into the shell; resolves with nothing when it failed.
export type Run = <C extends StateCommandName>(command: C, ...args: ArgumentList<C>) => Promise<StateReply | undefined>;

export const stateEvent = "zenvarlauncher://state";
export const catalogEvent = "zenvarlauncher://catalog";
export const coreEvent = "zenvarlauncher://core-event";
