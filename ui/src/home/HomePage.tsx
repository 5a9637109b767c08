import type { HomeMode } from "../shell/pages";
import type { AppState } from "../shell/types";
import { formatLocale, translate } from "../texts/translate";
import { currentGame, loaderLabel } from "./game";

// The home page's greeting: who plays and which game waits.
export function HomePage({ s, homeMode }: { s: AppState; homeMode: HomeMode }) {
  const game = currentGame(s, homeMode);
  const account = s.accounts.find((candidate) => candidate.id === s.selected_account);
  const label = loaderLabel(game);
  return (
    <div class="home-layout">
      <section class="hero" id="hero">
        <div class="hero-text">
          <div class="hero-badges">
            <span class="badge">MINECRAFT JAVA EDITION</span>
            <span class="badge" title={label}>
              {label.toLocaleUpperCase(formatLocale())}
            </span>
          </div>
          <p class="hero-welcome">
            {account ? translate("Tekrar hoş geldin, {name}.", { name: account.name }) : translate("ZenvarLauncher’a hoş geldin.")}
          </p>
          <h1 class="hero-name">{game ? game.name : translate("Yeni bir dünya seni bekliyor.")}</h1>
          <p class="lbl">{translate("Dünyana kaldığın yerden devam et.")}</p>
        </div>
      </section>
    </div>
  );
}
