import { KEY_REFUSED_TEXT } from "../texts/native_literals";

// The native side's reason for refusing the CurseForge key the player last entered in this
// session, or null: Discover shows a refused key as a key problem to fix in Settings rather than
// as CurseForge missing from the build. A key that was accepted, or removed, clears it.
let refusal: string | null = null;

export function recordKeyRefusal(text: string | null): void {
  refusal = text;
}

export function keyRefusal(): string | null {
  return refusal;
}

// Whether a failure's text says that CurseForge refused the key.
export function isKeyRefusal(text: string): boolean {
  return text.includes(KEY_REFUSED_TEXT);
}
