// The page's one road to the native side: the window's script-message handler "zenvar". A call
// goes out as {cmd, args} with the arguments as one JSON text, which the native side takes
// without converting an engine value, or as {cmd, bytes} with raw bytes in standard Base64 (the
// view would hand a typed array over as a plain object); the native side answers once with the
// text "[true,<json>]" or "[false,<json>]", which arrives as the message of the rejected
// postMessage (a text needs no engine value on the native side). A postMessage that resolves was
// settled without an answer.
//
// The channel keeps the native side's bounds of the arguments (CALL_BOUNDS) before it sends a
// call, and refuses in the native side's words what would be refused there: every message costs
// the window's event loop its arrival, so a call that can only be refused is never sent.

import { fillPlaceholders } from "../texts/translate";
import { CALL_BOUNDS, CALL_REFUSALS } from "./generated/commands";

export type CommandArguments = object | Uint8Array;

type NativeMessage = { cmd: string; args: string } | { cmd: string; bytes: string };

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

// The text's size in UTF-8, as the native side counts it (a lone surrogate becomes U+FFFD). A
// text too short to count as large even at three bytes a code unit is not measured: no bound
// depends on its exact size, and its length is given. Large texts are mostly ASCII (pictures
// as data addresses): the engine's search finds that at a fraction of a walk's cost.
function argumentBytes(text: string): number {
  if (text.length * 3 <= CALL_BOUNDS.smallArgumentBytes || !/[^\x00-\x7f]/.test(text)) return text.length;
  let bytes = text.length;
  for (let index = 0; index < text.length; index++) {
    const unit = text.charCodeAt(index);
    if (unit < 0x80) continue;
    const next = text.charCodeAt(index + 1);
    if (unit >= 0xd800 && unit < 0xdc00 && next >= 0xdc00 && next < 0xe000) {
      bytes += 2; // two units, four bytes
      index++;
    } else {
      bytes += unit < 0x800 ? 1 : 2;
    }
  }
  return bytes;
}

// The name as the native side's refusals show it: its first characters only.
function shownName(cmd: string): string {
  if (cmd.length <= CALL_BOUNDS.shownNameCharacters) return cmd;
  return Array.from(cmd.slice(0, 2 * CALL_BOUNDS.shownNameCharacters))
    .slice(0, CALL_BOUNDS.shownNameCharacters)
    .join("");
}

// The large arguments (beyond CALL_BOUNDS.smallArgumentBytes) of this page's calls sent and not
// yet answered, against what the native side lets one page's calls being handled hold. A page
// loaded again starts from none, as the native side's count of it does.
let heldLargeBytes = 0;

// The native side's refusal of arguments of this size, when it would refuse them, in its words.
function refusal(cmd: string, size: number): string | undefined {
  const name = shownName(cmd);
  if (size > CALL_BOUNDS.maxArgumentBytes) {
    return fillPlaceholders(CALL_REFUSALS.oversizedArguments, { name, size, total: CALL_BOUNDS.maxArgumentBytes });
  }
  if (size > CALL_BOUNDS.smallArgumentBytes && heldLargeBytes + size > CALL_BOUNDS.heldArgumentBytes) {
    return fillPlaceholders(CALL_REFUSALS.heldArguments, {
      name,
      count: heldLargeBytes,
      size,
      total: CALL_BOUNDS.heldArgumentBytes,
    });
  }
  return undefined;
}

// Sends one call and settles with its answer: resolved with the value on success, rejected with
// the value (for this program always a text) on failure.
export async function call<T>(cmd: string, args: CommandArguments = {}): Promise<T> {
  const handler = nativeHandler();
  if (!handler) throw outsideWindowText;
  const text = args instanceof Uint8Array ? undefined : JSON.stringify(args);
  const size = text === undefined ? (args as Uint8Array).length : argumentBytes(text);
  const refused = refusal(cmd, size);
  if (refused !== undefined) throw refused;
  const message = text === undefined ? { cmd, bytes: base64(args as Uint8Array) } : { cmd, args: text };
  const held = size > CALL_BOUNDS.smallArgumentBytes ? size : 0;
  heldLargeBytes += held;
  let answer: string;
  try {
    answer = await handler.postMessage(message).then(
      (settled) => {
        throw `Beklenmeyen yanıt: ${String(settled)}`;
      },
      (error: unknown) => (error instanceof Error ? error.message : String(error)),
    );
  } finally {
    heldLargeBytes -= held;
  }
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
