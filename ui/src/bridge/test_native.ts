// Tests only: the native side of the bridge, answering each command from the test's table
// ([succeeded, value]) and recording what the page sent.

export type NativeAnswer = (args: Record<string, unknown>) => [boolean, unknown];
export interface SentCommand {
  cmd: string;
  args: Record<string, unknown>;
}

type Host = { webkit?: unknown };

export function answerNatively(answers: Record<string, NativeAnswer>): SentCommand[] {
  const sent: SentCommand[] = [];
  (globalThis as Host).webkit = {
    messageHandlers: {
      zenvar: {
        postMessage: ({ cmd, args }: SentCommand) => {
          sent.push({ cmd, args });
          return Promise.resolve(JSON.stringify(answers[cmd]?.(args) ?? [false, `${cmd}?`]));
        },
      },
    },
  };
  return sent;
}

export function stopAnsweringNatively(): void {
  delete (globalThis as Host).webkit;
}
