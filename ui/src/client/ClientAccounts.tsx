import { useLocalAccountForm } from "../accounts/local_account";
import { MicrosoftRefusal, MicrosoftSignInWait, useMicrosoftSignIn } from "../accounts/MicrosoftSignIn";
import { ProductMark } from "../appearance/ProductMark";
import type { ShellPage } from "../shell/page_types";
import { translateNative } from "../texts/native_texts";
import { translate } from "../texts/translate";
import { AccountButton } from "./AccountChoice";

// The client's account page: the player's accounts to choose from, and the two ways to add one.
export function ClientAccounts({ s, run }: Pick<ShellPage, "s" | "run">) {
  const form = useLocalAccountForm(s, run);
  const microsoft = useMicrosoftSignIn(run);
  const locked = s.busy || s.load_failed;
  const selected = s.accounts.find((account) => account.id === s.selected_account);
  return (
    <div class="zc-accounts">
      <section class="zc-accounts-list">
        <h2>
          {translate("Hesapların")} <span class="zc-count">{s.accounts.length}</span>
        </h2>
        <p>{translate("Oyuncunu seç, macerana devam et.")}</p>
        {s.accounts.length === 0 ? (
          <p class="zc-servers-note">{translate("Nasıl oynamak istersin?")}</p>
        ) : (
          <div class="zc-account-grid">
            {s.accounts.map((account) => (
              <AccountButton
                key={account.id}
                account={account}
                selected={account.id === s.selected_account}
                locked={locked}
                run={run}
                class="zc-account"
                headSize={40}
                offer={translate("Seç")}
              />
            ))}
          </div>
        )}
        {selected && (
          <button type="button" class="btn danger zc-account-remove" disabled={locked} onClick={() => run("remove_account", { id: selected.id })}>
            {translate("Seçili hesabı kaldır")}
          </button>
        )}
      </section>
      <section class="zc-accounts-add">
        <ProductMark size={56} />
        <h2>{translate("Nasıl oynamak istersin?")}</h2>
        <p>{translate("Microsoft hesabını bağla veya yerel bir oyuncu oluştur.")}</p>
        <button type="button" class="btn primary zc-accounts-microsoft" disabled={locked} onClick={microsoft.signIn}>
          {translate("Microsoft ile giriş yap")}
        </button>
        <MicrosoftRefusal refusal={microsoft.refusal} run={run} />
        <p class="zc-note">{translate("Parolan ZenvarLauncher'a girilmez.")}</p>
        <MicrosoftSignInWait s={s} run={run} class="zc-ms-wait" />
        <form class="zc-local-form" noValidate onSubmit={form.submit}>
          <h3>{translate("Yerel oyuncu")}</h3>
          <input
            type="text"
            name="zc-player-name"
            maxLength={16}
            placeholder={translate("Oyuncu adı")}
            aria-label={translate("Oyuncu adı")}
            aria-describedby={form.error ? "zc-account-error" : undefined}
            aria-invalid={form.error ? true : undefined}
            value={form.name}
            onInput={(event) => {
              form.setName(event.currentTarget.value);
              form.setError("");
            }}
          />
          {form.error && (
            <p class="zc-alert" role="alert" id="zc-account-error">
              {translateNative(form.error)}
            </p>
          )}
          <button type="submit" class="btn zc-local-create" disabled={locked}>
            {translate("Yerel hesap oluştur")}
          </button>
        </form>
        <p class="zc-note">{translate("Yerel hesaplar Microsoft doğrulaması isteyen sunuculara giriş sağlamaz.")}</p>
      </section>
    </div>
  );
}
