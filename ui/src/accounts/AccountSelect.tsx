import { Select } from "../controls/Select";
import type { PageKey, Run } from "../shell/page_types";
import type { AppState } from "../shell/types";
import { translate } from "../texts/translate";

interface AccountSelectProps {
  s: AppState;
  run: Run;
  go: (page: PageKey) => void;
  disabled: boolean;
  // How an offline account's kind reads beside its name (a narrow place says it shorter).
  local: string;
  id?: string;
  class?: string;
  icon?: string;
  "aria-label": string;
}

// The choice of the account that plays: the player's accounts by name and kind, or, while there
// are none, the way to add one.
export function AccountSelect({ s, run, go, disabled, local, ...select }: AccountSelectProps) {
  if (s.accounts.length === 0) {
    return (
      <button type="button" class="btn" onClick={() => go("account")}>
        {translate("Hesap ekle")}
      </button>
    );
  }
  return (
    <Select {...select} value={s.selected_account ?? ""} disabled={disabled} onChange={(event) => run("select_account", { id: event.target.value })}>
      <option value="" disabled>
        {translate("Hesap seç")}
      </option>
      {s.accounts.map((account) => (
        <option key={account.id} value={account.id}>
          {`${account.name} · ${account.kind === "Microsoft" ? "Microsoft" : local}`}
        </option>
      ))}
    </Select>
  );
}
