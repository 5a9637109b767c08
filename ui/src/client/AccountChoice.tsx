import { waitsForMicrosoftSignIn } from "../accounts/account_rules";
import type { Run } from "../shell/page_types";
import type { Account, AppState } from "../shell/types";
import { translateNative } from "../texts/native_texts";
import { translate } from "../texts/translate";
import { SkinHead } from "./SkinHead";

interface AccountButtonProps {
  account: Account;
  selected: boolean;
  locked: boolean;
  run: Run;
  class: string;
  headSize: number;
  // What an account that is not the selected one says it offers, if anything.
  offer?: string;
}

// One account to choose: its face, name and kind; the selected one says so and cannot be chosen.
export function AccountButton({ account, selected, locked, run, class: className, headSize, offer }: AccountButtonProps) {
  return (
    <button
      type="button"
      class={selected ? `${className} sel` : className}
      data-account={account.name}
      disabled={locked || selected}
      onClick={() => run("select_account", { id: account.id })}
    >
      <SkinHead account={account} size={headSize} />
      <span class="zc-acct-text">
        <b>{account.name}</b>
        <small>{account.kind === "Local" ? translate("Yerel oyuncu hesabı") : translate("Microsoft hesabı")}</small>
      </span>
      {(selected || offer) && <em>{selected ? translate("SEÇİLİ") : offer}</em>}
    </button>
  );
}

// While a Microsoft sign-in waits for the browser: what the core says, and a way to stop it.
export function MicrosoftSignInWait({ s, run }: { s: AppState; run: Run }) {
  if (!waitsForMicrosoftSignIn(s)) return null;
  return (
    <div class="zc-ms-wait" role="region" aria-label={translate("Microsoft cihaz girişi")}>
      <p role="status">{translateNative(s.status)}</p>
      <button type="button" class="btn" onClick={() => run("cancel_operation", {})}>
        {translate("Microsoft girişini iptal et")}
      </button>
    </div>
  );
}
