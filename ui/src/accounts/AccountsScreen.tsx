import { Icon } from "../controls/Icon";
import type { ShellPage } from "../shell/page_types";
import { translateNative } from "../texts/native_texts";
import { translate } from "../texts/translate";
import { useLocalAccountForm } from "./local_account";
import { MicrosoftRefusal, MicrosoftSignInWait, useMicrosoftSignIn } from "./MicrosoftSignIn";

// The player's accounts: choose one, sign in with Microsoft, create a local player, remove the
// selected one.
export function AccountsScreen({ s, run }: Pick<ShellPage, "s" | "run">) {
  const { name, setName, error, setError, submit } = useLocalAccountForm(s, run);
  const locked = s.busy || s.load_failed;
  const selected = s.accounts.find((account) => account.id === s.selected_account);
  const microsoft = useMicrosoftSignIn(run);
  return (
    <div class="accounts-page">
      {s.accounts.length === 0 && (
        <div class="glass accounts-intro">
          <h2>{translate("Nasıl oynamak istersin?")}</h2>
          <p class="lbl">{translate("Microsoft hesabını bağla veya yerel bir oyuncu oluştur.")}</p>
        </div>
      )}
      <div class="pg">
        {s.accounts.map((account) => {
          const on = account.id === s.selected_account;
          return (
            <article class={on ? "pf sel" : "pf"} key={account.id} data-account={account.name}>
              <Icon name="account" />
              <b>{account.name}</b>
              <small>{account.kind === "Local" ? translate("Yerel oyuncu hesabı") : translate("Microsoft hesabı")}</small>
              <button type="button" class="btn" disabled={on || locked} onClick={() => run("select_account", { id: account.id })}>
                {on ? translate("SEÇİLİ") : translate("Hesabı seç")}
              </button>
            </article>
          );
        })}
      </div>
      <div class="accounts-boxes">
        <section class="glass">
          <Icon name="shield" />
          <h2>{translate("Microsoft hesabı")}</h2>
          <p class="lbl">{translate("Minecraft Java hesabınla giriş yap. Giriş işlemi Microsoft'un sayfasında tamamlanır.")}</p>
          <button type="button" class="btn primary ms-sign-in" disabled={locked} onClick={microsoft.signIn}>
            {translate("Microsoft ile giriş yap")}
          </button>
          <MicrosoftRefusal refusal={microsoft.refusal} run={run} />
          <p class="lbl">{translate("Parolan ZenvarLauncher'a girilmez.")}</p>
          <MicrosoftSignInWait s={s} run={run} />
        </section>
        <form class="glass local-account" noValidate onSubmit={submit}>
          <Icon name="account" />
          <h2>{translate("Yerel oyuncu")}</h2>
          <p class="lbl">{translate("Çevrimdışı oyun ve yerel kullanım için bir oyuncu adı oluştur.")}</p>
          <input
            type="text"
            name="player-name"
            aria-label={translate("Oyuncu adı")}
            placeholder={translate("Oyuncu adı")}
            aria-describedby={error ? "account-error" : undefined}
            aria-invalid={error ? true : undefined}
            value={name}
            onInput={(event) => {
              setName(event.currentTarget.value);
              setError("");
            }}
          />
          {error && (
            <p class="lbl setting-warning" role="alert" id="account-error">
              {translateNative(error)}
            </p>
          )}
          <button type="submit" class="btn primary" disabled={locked}>
            {translate("Yerel hesap oluştur")}
          </button>
        </form>
      </div>
      <p class="lbl">{translate("Yerel hesaplar Microsoft doğrulaması isteyen sunuculara giriş sağlamaz.")}</p>
      {selected && (
        <button type="button" class="btn remove-account" disabled={locked} onClick={() => run("remove_account", { id: selected.id })}>
          {translate("Seçili hesabı kaldır")}
        </button>
      )}
    </div>
  );
}
