import type { Run } from "../shell/page_types";
import type { Account } from "../shell/types";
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
