import { call } from "./channel";
import type { Commands } from "./generated/commands";

// The program's commands and the types of their arguments and replies, made from the native side's
// declarations (tools/command_types): an unknown name, a wrong argument or a misread reply does
// not compile.
export type CommandName = keyof Commands;
export type ArgumentsOf<C extends CommandName> = Commands[C]["arguments"];
export type ReplyOf<C extends CommandName> = Commands[C]["reply"];

// The arguments may be left out when the command needs none of them.
export type ArgumentList<C extends CommandName> = Record<never, never> extends ArgumentsOf<C>
  ? [args?: ArgumentsOf<C>]
  : [args: ArgumentsOf<C>];

// Runs one of the program's commands by name. The arguments are an object with camel-case keys
// (no object means an empty one). Resolves with the command's reply; rejects with its error
// text: a Turkish message of the core, or the command layer's English refusal.
export function invoke<C extends CommandName>(command: C, ...args: ArgumentList<C>): Promise<ReplyOf<C>> {
  return call<ReplyOf<C>>(command, args[0] ?? {});
}
