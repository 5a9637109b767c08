import type { ComponentChildren } from "preact";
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

// What the client mode's bar has of its own, in its look: its brand before the title, and in
// place of the launcher's account controls its own tools, those before the appearance button
// and the account controls after it. Its folder button opens the client's game folder.
export interface ClientBarParts {
  brand: ComponentChildren;
  tools: ComponentChildren;
  account: ComponentChildren;
}

interface TopBarProps {
  page: PageKey;
  // Null until the core has answered: the tools that need it wait.
  state: AppState | null;
  run: Run;
  go: (page: PageKey) => void;
  client?: ClientBarParts;
}

// The launcher's account controls: the Microsoft account's menu or its sign-in, and the choice
// of the account that plays; a refused sign-in is explained below the bar.
function useLauncherAccount(s: AppState | null, run: Run, go: (page: PageKey) => void) {
  const [dialog, setDialog] = useState(false);
  const [confirmSignOut, setConfirmSignOut] = useState(false);
  const microsoft = useMicrosoftSignIn(run);
  if (!s) return { controls: null, below: null };
  const idle = !s.busy && !s.load_failed;
  const selected = s.accounts.find((account) => account.id === s.selected_account);
  const controls = (
    <>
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
    </>
  );
  // Outside the tools, whose words never wrap.
  const below = (
    <>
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
    </>
  );
  return { controls, below };
}

// Above the page, in both interfaces: its title and subtitle, the refresh, folder and appearance
// buttons, and the account controls. The client mode's bar is drawn in its own look, with its
// own parts (`client`).
export function TopBar({ page, state: s, run, go, client }: TopBarProps) {
  const { open } = usePreferences();
  const launcherAccount = useLauncherAccount(client ? null : s, run, go);
  const { title, subtitle } = PAGE_TITLES[page];
  const idle = s !== null && !s.busy && !s.load_failed;
  const tool = client ? "btn zc-tool" : "btn";
  // The client's game folder is there whatever the core does; a profile's needs one chosen.
  const folder = client
    ? { target: "zclient" as const, label: translate("ZClient oyun klasörünü aç"), disabled: false }
    : { target: "profile" as const, label: translate("Oyun klasörünü aç"), disabled: !idle || !s?.selected_profile };
  return (
    <header class={client ? "top zc-top" : "top"}>
      {client?.brand}
      <div class={client ? "top-title zc-title" : "top-title"} key={page}>
        <h1>{translate(title)}</h1>
        <p>{translate(subtitle)}</p>
      </div>
      <div class="top-actions">
        <button
          type="button"
          id="rf"
          class={s?.busy && !s.running ? `${tool} spin` : tool}
          title={translate("Yenile")}
          aria-label={translate("Yenile")}
          disabled={!idle}
          onClick={() => run("list_versions", { refresh: true })}
        >
          <Icon name="refresh" />
        </button>
        <button
          type="button"
          class={tool}
          title={folder.label}
          aria-label={folder.label}
          disabled={folder.disabled}
          onClick={() => run("open_folder", { target: folder.target })}
        >
          <Icon name="folder" />
        </button>
        {client?.tools}
        <button type="button" class={`${tool} appearance-open`} aria-label={translate("Görünüm")} title={translate("Görünüm")} onClick={open}>
          <Icon name="palette" />
        </button>
        {client ? client.account : launcherAccount.controls}
      </div>
      {launcherAccount.below}
    </header>
  );
}
