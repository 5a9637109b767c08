import { useState } from "preact/hooks";

import { AccountSelect } from "../accounts/AccountSelect";
import { MicrosoftRefusal, useMicrosoftSignIn } from "../accounts/MicrosoftSignIn";
import { Icon } from "../controls/Icon";
import { Modal } from "../controls/Modal";
import { usePreferences } from "../preferences/context";
import { PAGE_TITLES } from "../shell/navigation";
import type { PageKey, Run } from "../shell/page_types";
import type { AppState } from "../shell/types";
import { translate } from "../texts/translate";

const initials = (name: string) => name.slice(0, 2).toLocaleUpperCase("tr");

interface TopBarProps {
  page: PageKey;
  state: AppState;
  run: Run;
  go: (page: PageKey) => void;
}

// Above the page: its title and subtitle, the refresh, folder and appearance buttons, and the
// account controls.
export function TopBar({ page, state: s, run, go }: TopBarProps) {
  const { open } = usePreferences();
  const [dialog, setDialog] = useState(false);
  const [confirmSignOut, setConfirmSignOut] = useState(false);
  const microsoft = useMicrosoftSignIn(run);
  const { title, subtitle } = PAGE_TITLES[page];
  const idle = !s.busy && !s.load_failed;
  const selected = s.accounts.find((account) => account.id === s.selected_account);
  return (
    <header class="top">
      <div class="top-title" key={page}>
        <h1>{translate(title)}</h1>
        <p>{translate(subtitle)}</p>
      </div>
      <div class="top-actions">
        <button
          type="button"
          id="rf"
          class={s.busy && !s.running ? "btn spin" : "btn"}
          title={translate("Yenile")}
          aria-label={translate("Yenile")}
          disabled={!idle}
          onClick={() => run("list_versions", { refresh: true })}
        >
          <Icon name="refresh" />
        </button>
        <button
          type="button"
          class="btn"
          title={translate("Oyun klasörünü aç")}
          aria-label={translate("Oyun klasörünü aç")}
          disabled={!idle || !s.selected_profile}
          onClick={() => run("open_folder", { target: "profile" })}
        >
          <Icon name="folder" />
        </button>
        <button type="button" class="btn appearance-open" aria-label={translate("Görünüm")} title={translate("Görünüm")} onClick={open}>
          <Icon name="palette" />
        </button>
        {selected?.kind === "Microsoft" ? (
          <button type="button" class="btn account-avatar" aria-label={translate("Hesap menüsü")} onClick={() => setDialog(true)}>
            <b>{initials(selected.name)}</b>
            {selected.name}
          </button>
        ) : (
          <button
            type="button"
            class="btn top-ms"
            aria-label={translate("Microsoft hesabını bağla")}
            disabled={!idle}
            onClick={() => {
              go("account");
              microsoft.signIn();
            }}
          >
            {translate("Microsoft ile giriş yap")}
          </button>
        )}
        <AccountSelect
          class="account-picker"
          aria-label={translate("Hesap seç")}
          icon={selected ? initials(selected.name) : "◇"}
          s={s}
          run={run}
          go={go}
          disabled={!idle}
          local={translate("Yerel")}
        />
      </div>
      {microsoft.refusal && (
        <div class="glass top-ms-note">
          <MicrosoftRefusal refusal={microsoft.refusal} run={run} />
          <button type="button" class="toast-close" aria-label={translate("Kapat")} onClick={microsoft.dismiss}>
            <Icon name="close" />
          </button>
        </div>
      )}
      {dialog && (
        <Modal title={translate("Hesaplar")} onClose={() => setDialog(false)}>
          <p>{selected?.name}</p>
          <div class="actions">
            <button
              type="button"
              class="btn"
              onClick={() => {
                go("account");
                setDialog(false);
              }}
            >
              {translate("Hesap değiştir / yönet")}
            </button>
            <button type="button" class="btn" disabled={!selected || s.busy} onClick={() => setConfirmSignOut(true)}>
              {translate("Çıkış yap")}
            </button>
            <button type="button" class="btn" disabled>
              {translate("ZenvarLauncher hesabı · Yakında")}
            </button>
          </div>
          {confirmSignOut && selected && (
            <div class="actions">
              <p>{translate("Seçili hesabın launcher oturumunu kaldırmak istiyor musun?")}</p>
              <button
                type="button"
                class="btn primary"
                onClick={() => {
                  run("remove_account", { id: selected.id });
                  setDialog(false);
                }}
              >
                {translate("Çıkışı onayla")}
              </button>
            </div>
          )}
        </Modal>
      )}
    </header>
  );
}
