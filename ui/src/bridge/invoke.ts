import { call, type CommandArguments } from "./channel";

// Runs one of the program's commands by name. The arguments are an object with camel-case keys
// (no object means an empty one), or raw bytes. Resolves with the command's answer; rejects
// with its error text: a Turkish message of the core, or the command layer's English refusal.
export function invoke<T = unknown>(command: string, args: CommandArguments = {}): Promise<T> {
  return call<T>(command, args);
}
