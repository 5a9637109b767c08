import { useState } from "preact/hooks";

import type { Run } from "../shell/page_types";
import type { AppState } from "../shell/types";
import { isLocalPlayerName, NAME_RULE } from "./account_rules";

// The local player form's field and rule, in both interfaces: a valid name goes out trimmed and
// empties the field once the account is made; nothing is sent while the core is busy or failed
// to load.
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
    // A name the core refuses (one that already exists) is shown on the field.
    if (await run("add_local_account", { name: trimmed }, setError)) setName("");
  };
  return { name, setName, error, setError, submit };
}
