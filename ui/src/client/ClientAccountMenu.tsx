import { useEffect, useRef, useState } from "preact/hooks";

import { waitsForMicrosoftSignIn } from "../accounts/account_rules";
import { useLocalAccountForm } from "../accounts/local_account";
import { MicrosoftRefusal, MicrosoftSignInWait, useMicrosoftSignIn } from "../accounts/MicrosoftSignIn";
import type { PageKey, Run } from "../shell/page_types";
import type { AppState } from "../shell/types";
import { translateNative } from "../texts/native_texts";
import { translate } from "../texts/translate";
import { AccountButton } from "./AccountChoice";
import { ClientIcon } from "./ClientIcon";
import { SkinHead } from "./SkinHead";

// The account button of the client top bar and its menu: choose an account, sign in with
// Microsoft, make a local player, or go to the account page.
export function ClientAccountMenu({ s, run, go }: { s: AppState; run: Run; go: (page: PageKey) => void }) {
  const [open, setOpen] = useState(false);
  const menu = useRef<HTMLDivElement>(null);
  const form = useLocalAccountForm(s, run);
  const microsoft = useMicrosoftSignIn(run);
  const locked = s.busy || s.load_failed;
  const signingIn = waitsForMicrosoftSignIn(s);
  const selected = s.accounts.find((account) => account.id === s.selected_account);

  useEffect(() => {
    if (signingIn) setOpen(true);
  }, [signingIn]);

  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      if (menu.current && !menu.current.contains(event.target as Node)) setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => event.key === "Escape" && setOpen(false);
    document.addEventListener("mousedown", onPress);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("mousedown", onPress);
      document.removeEventListener("keydown", onKey);
    };
  }, [open]);

  return (
    <div class="zc-acct" ref={menu}>
      <button type="button" class="zc-acct-btn" aria-label={translate("Hesap seç")} aria-expanded={open} onClick={() => setOpen(!open)}>
        <SkinHead account={selected} size={26} />
        <span class="zc-acct-name">{selected ? selected.name : translate("Hesap ekle")}</span>
        <ClientIcon name="chevron" size={16} />
      </button>
      {open && (
        <div class="zc-acct-menu" role="dialog" aria-label={translate("Hesaplar")}>
          {s.accounts.length > 0 && (
            <>
              <h3>{translate("Hesapların")}</h3>
              <div class="zc-acct-list">
                {s.accounts.map((account) => (
                  <AccountButton key={account.id} account={account} selected={account.id === s.selected_account} locked={locked} run={run} class="zc-acct-item" headSize={28} />
                ))}
              </div>
            </>
          )}
          <h3>{translate("Hesap ekle")}</h3>
          <button type="button" class="btn primary zc-acct-microsoft" disabled={locked} onClick={microsoft.signIn}>
            {translate("Microsoft ile giriş yap")}
          </button>
          <MicrosoftRefusal refusal={microsoft.refusal} run={run} />
          <MicrosoftSignInWait s={s} run={run} class="zc-ms-wait" />
          <form class="zc-acct-local" noValidate onSubmit={form.submit}>
            <label>
              <span>{translate("Yerel oyuncu")}</span>
              <input
                type="text"
                name="zc-menu-player-name"
                maxLength={16}
                placeholder={translate("Oyuncu adı")}
                aria-label={translate("Oyuncu adı")}
                value={form.name}
                onInput={(event) => form.setName(event.currentTarget.value)}
              />
            </label>
            {form.error && (
              <p class="zc-alert" role="alert">
                {translateNative(form.error)}
                <button type="button" class="btn" onClick={() => form.setError("")}>
                  {translate("Kapat")}
                </button>
              </p>
            )}
            <button type="submit" class="btn" disabled={locked}>
              {translate("Yerel hesap oluştur")}
            </button>
          </form>
          <button
            type="button"
            class="btn zc-acct-manage"
            onClick={() => {
              setOpen(false);
              go("account");
            }}
          >
            {translate("Hesapları yönet")}
          </button>
        </div>
      )}
    </div>
  );
}
