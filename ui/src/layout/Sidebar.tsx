import { ProductMark } from "../appearance/ProductMark";
import { Icon } from "../controls/Icon";
import { currentGame, loaderLabel } from "../home/game";
import { usePreferences } from "../preferences/context";
import { MAIN_PAGES, UTILITY_PAGES } from "../shell/navigation";
import type { HomeMode, PageKey } from "../shell/page_types";
import { LAUNCHER_SCREENS } from "../shell/pages";
import type { AppState } from "../shell/types";
import { translate } from "../texts/translate";
import { CommunityLinks } from "./CommunityLinks";
import { NavList } from "./NavList";

interface SidebarProps {
  page: PageKey;
  go: (page: PageKey) => void;
  state: AppState | null;
  homeMode: HomeMode;
  createProfile: () => void;
}

const offered = (entries: typeof MAIN_PAGES) => entries.filter((entry) => entry.key in LAUNCHER_SCREENS);

// The launcher's left column: the brand, the pages, the chosen game and the way to ZClient.
export function Sidebar({ page, go, state, homeMode, createProfile }: SidebarProps) {
  const { prefs, update, switchUi } = usePreferences();
  const game = state ? currentGame(state, homeMode) : null;
  const collapsed = prefs.collapsed;
  const gameName = game ? (homeMode === "quick" ? `Minecraft ${game.version}` : game.name) : translate("Henüz oyun seçilmedi");
  return (
    <aside class={collapsed ? "side collapsed" : "side"}>
      <button
        type="button"
        class="sidebar-collapse btn"
        aria-label={translate(collapsed ? "Menüyü genişlet" : "Menüyü daralt")}
        onClick={() => update({ collapsed: !collapsed })}
      >
        {collapsed ? "›" : "‹"}
      </button>
      <div class="brand">
        <span class="brand-icon">
          <ProductMark size={36} label="ZenvarLauncher" />
        </span>
        <span class="brand-wordmark" translate={false}>
          Zenvar<span>Launcher</span>
        </span>
      </div>
      <p class="side-caption">{translate("OYUN ALANIN")}</p>
      <NavList id="nav" entries={offered(MAIN_PAGES)} page={page} go={go} />
      <div class="cur" id="cur">
        <span class="cur-label">{translate("SEÇİLİ OYUN")}</span>
        <b class="cut-text" title={gameName}>
          {gameName}
        </b>
        <small>{`${loaderLabel(game)} · ${game ? game.version : translate("İlk profilini oluştur")}`}</small>
      </div>
      <button
        type="button"
        class="zc-portal-btn"
        title={translate("ZClient'a geç")}
        aria-label={translate("ZClient'a geç")}
        onClick={(event) => switchUi("zclient", { x: event.clientX, y: event.clientY })}
      >
        <ProductMark size={28} />
        <span class="zc-portal-text">
          <b translate={false}>
            Z<em>CLIENT</em>
          </b>
          <small>{translate("Farklı bir dünyaya geç")}</small>
        </span>
        <span aria-hidden="true">→</span>
      </button>
      <CommunityLinks />
      <div class="side-spacer" />
      <button type="button" class="btn sidebar-create" onClick={createProfile}>
        <Icon name="plus" />
        <span class="t">{translate("Profil oluştur")}</span>
      </button>
      <NavList id="nav2" entries={offered(UTILITY_PAGES)} page={page} go={go} />
    </aside>
  );
}
