import { QueryClient, QueryObserver, type QueryKey } from "@tanstack/query-core";
import { useEffect, useReducer, useState } from "preact/hooks";

import { invoke, type ArgumentList, type CommandName, type ReplyOf } from "../bridge";

// The answers of the commands that only read, kept for the whole window: a page drawn again shows
// the answer it had at once and asks again behind it when the answer is older than STALE_MS; the
// same question asked twice at the same time goes out once. Failures are not retried: the screen
// shows them and offers its own retry.
const STALE_MS = 30_000;

export const commandAnswers = new QueryClient({
  defaultOptions: { queries: { staleTime: STALE_MS, retry: false, refetchOnWindowFocus: false, refetchOnReconnect: false } },
});

export function commandKey<C extends CommandName>(command: C, ...args: ArgumentList<C>): QueryKey {
  return [command, args[0] ?? {}];
}

export interface CommandQuery<T> {
  data: T | undefined;
  error: unknown;
  // No answer yet for this question (a held answer being renewed is not pending).
  pending: boolean;
  refetch: () => void;
}

// A command's answer for a Preact component, renewed when the arguments change; `enabled: false`
// holds the question back, and `staleTime` says how long an answer is taken as current when the
// command's answers age differently from most.
export function useCommandQuery<C extends CommandName>(
  command: C,
  args: ArgumentList<C>[0],
  options: { enabled?: boolean; staleTime?: number } = {},
): CommandQuery<ReplyOf<C>> {
  const queryKey = commandKey(command, ...([args] as ArgumentList<C>));
  const settings = commandAnswers.defaultQueryOptions({
    queryKey,
    queryFn: () => invoke(command, ...([args] as ArgumentList<C>)),
    enabled: options.enabled ?? true,
    ...(options.staleTime === undefined ? {} : { staleTime: options.staleTime }),
  });
  const [observer] = useState(() => new QueryObserver<ReplyOf<C>, Error, ReplyOf<C>, ReplyOf<C>, QueryKey>(commandAnswers, settings));
  const [, redraw] = useReducer((count: number) => count + 1, 0);
  const result = observer.getOptimisticResult(settings);
  useEffect(() => observer.subscribe(() => redraw(undefined)), [observer]);
  useEffect(() => observer.setOptions(settings));
  return { data: result.data, error: result.error, pending: result.isPending && result.fetchStatus === "fetching", refetch: () => void observer.refetch() };
}

// Asks again now, whatever the age of the held answer, and answers the new one; every screen that
// shows this question is drawn again with it.
export function askAgain<C extends CommandName>(command: C, ...args: ArgumentList<C>): Promise<ReplyOf<C>> {
  return commandAnswers.fetchQuery({ queryKey: commandKey(command, ...args), queryFn: () => invoke(command, ...args), staleTime: 0 });
}

// Marks every held answer of a command as outdated: the screens showing one ask again at once,
// the others when they are next drawn.
export function markOutdated(command: CommandName): void {
  void commandAnswers.invalidateQueries({ queryKey: [command] });
}
