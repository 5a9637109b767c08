// Tests only: the native side of the bridge, answering each command from the test's table
// ([succeeded, value]) and recording what the page sent.

// An answer as the window sends it: the envelope text as the message of the rejected call.
export function nativeAnswer(answer: [boolean, unknown]): Promise<never> {
  return Promise.reject(new Error(JSON.stringify(answer)));
}

export type NativeAnswer = (args: Record<string, unknown>) => [boolean, unknown];
export interface SentCommand {
  cmd: string;
  args: Record<string, unknown>;
}

// A call as the page's channel posts it: the arguments as one JSON text.
export interface PostedMessage {
  cmd: string;
  args: string;
}

// The command and its arguments, read back from the posted message.
export function sentCommand({ cmd, args }: PostedMessage): SentCommand {
  return { cmd, args: JSON.parse(args) as Record<string, unknown> };
}

type Host = { webkit?: unknown };

export function answerNatively(answers: Record<string, NativeAnswer>): SentCommand[] {
  const sent: SentCommand[] = [];
  (globalThis as Host).webkit = {
    messageHandlers: {
      zenvar: {
        postMessage: (message: PostedMessage) => {
          const { cmd, args } = sentCommand(message);
          sent.push({ cmd, args });
          return nativeAnswer(answers[cmd]?.(args) ?? [false, `${cmd}?`]);
        },
      },
    },
  };
  return sent;
}

export function stopAnsweringNatively(): void {
  delete (globalThis as Host).webkit;
}
