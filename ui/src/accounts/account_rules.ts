import { MICROSOFT_SIGN_IN_STATUS } from "../texts/native_literals";
import { markText } from "../texts/translate";

// A local player's name: 3 to 16 ASCII letters, digits or underscores once the blanks around it
// are trimmed.
export function isLocalPlayerName(name: string): boolean {
  return /^[A-Za-z0-9_]{3,16}$/.test(name.trim());
}

// The core's status while it waits for the player to finish a Microsoft sign-in in the browser.
export const waitsForMicrosoftSignIn = (state: { busy: boolean; status: string }) => state.busy && state.status.startsWith(MICROSOFT_SIGN_IN_STATUS);

// What the local player form says about a name that breaks the rule.
export const NAME_RULE = markText("Oyuncu adı 3–16 karakter olmalı; yalnızca harf, rakam ve alt çizgi kullanılabilir.");
