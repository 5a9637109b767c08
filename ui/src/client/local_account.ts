import { useState } from "preact/hooks";

import { isLocalPlayerName } from "../accounts/account_rules";
import type { Run } from "../shell/page_types";
import type { AppState } from "../shell/types";
import { markText } from "../texts/translate";

export const NAME_RULE = markText("Oyuncu adı 3–16 karakter olmalı; yalnızca harf, rakam ve alt çizgi kullanılabilir.");

// The local player form's field and rule: a valid name goes out trimmed and empties the field
// once the account is made; nothing is sent while the core is busy or failed to load.
export function useLocalAccountForm(s: Pick<AppState, "busy" | "load_failed">, run: Run) {
  const [name, setName] = useState("");
  const [error, setError] = useState("");
  const submit = async (event: Event) => {
    event.preventDefault();
    if (s.busy || s.load_failed) return;
    const trimmed = name.trim();
    if (!isLocalPlayerName(trimmed)) {
      setError(NAME_RULE);
      return;
    }
    setError("");
    if (await run("add_local_account", { name: trimmed })) setName("");
  };
  return { name, setName, error, setError, submit };
}
