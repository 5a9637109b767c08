// The page's one road to the native side: the window's script-message handler "zenvar". A call
// goes out as {cmd, args}, or as {cmd, bytes} with raw bytes in standard Base64 (the view would
// hand a typed array over as a plain object); the native side answers once with the text
// "[true,<json>]" or "[false,<json>]", which arrives as the message of the rejected postMessage
// (a text needs no engine value on the native side). A postMessage that resolves was settled
// without an answer.

export type CommandArguments = object | Uint8Array;

type NativeMessage = { cmd: string; args: object } | { cmd: string; bytes: string };

interface NativeHandler {
  postMessage(message: NativeMessage): Promise<unknown>;
}

function nativeHandler(): NativeHandler | undefined {
  const host = globalThis as { webkit?: { messageHandlers?: { zenvar?: NativeHandler } } };
  return host.webkit?.messageHandlers?.zenvar;
}

// True inside the launcher's window; false in a development browser, where no command works.
export function insideDesktopWindow(): boolean {
  return nativeHandler() !== undefined;
}

export const outsideWindowText = "ZenvarLauncher penceresi dışında komut gönderilemez.";

function base64(bytes: Uint8Array): string {
  let text = "";
  // In slices: a spread of a large array would overflow the argument list.
  for (let start = 0; start < bytes.length; start += 0x8000) {
    text += String.fromCharCode(...bytes.subarray(start, start + 0x8000));
  }
  return btoa(text);
}

// Sends one call and settles with its answer: resolved with the value on success, rejected with
// the value (for this program always a text) on failure.
export async function call<T>(cmd: string, args: CommandArguments = {}): Promise<T> {
  const handler = nativeHandler();
  if (!handler) throw outsideWindowText;
  const message = args instanceof Uint8Array ? { cmd, bytes: base64(args) } : { cmd, args };
  const answer = await handler.postMessage(message).then(
    (settled) => {
      throw `Beklenmeyen yanıt: ${String(settled)}`;
    },
    (error: unknown) => (error instanceof Error ? error.message : String(error)),
  );
  const [succeeded, value] = JSON.parse(answer) as [boolean, unknown];
  if (!succeeded) throw value;
  return value as T;
}

// The text of a failed call, for showing it.
export function errorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return JSON.stringify(error) ?? String(error);
}
