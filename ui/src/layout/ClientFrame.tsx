import type { ComponentChildren, RefObject } from "preact";

import { ProductMark } from "../appearance/ProductMark";
import { Icon } from "../controls/Icon";
import { usePreferences } from "../preferences/context";
import { CLIENT_MAIN_PAGES, CLIENT_SCREENS, PAGE_TITLES, UTILITY_PAGES, type PageKey } from "../shell/pages";
import { translate } from "../texts/translate";
import { NavList } from "./NavList";

interface ClientFrameProps {
  page: PageKey;
  go: (page: PageKey) => void;
  mainRef: RefObject<HTMLElement>;
  statusStrip: ComponentChildren;
  children: ComponentChildren;
}

const offered = (entries: typeof UTILITY_PAGES) => entries.filter((entry) => entry.key in CLIENT_SCREENS);

// The client interface's frame: a narrow rail, its own top bar and the main area.
export function ClientFrame({ page, go, mainRef, statusStrip, children }: ClientFrameProps) {
  const { open, switchUi } = usePreferences();
  const { title, subtitle } = PAGE_TITLES[page];
  const back = translate("ZenvarLauncher'a dön");
  return (
    <div class="zc-shell">
      <div class="zc-bg" aria-hidden="true">
        <span class="zc-glow" />
        <span class="zc-scan" />
      </div>
      <aside class="zc-rail">
        <button type="button" class="zc-logo" aria-label={translate("Ana sayfa")} onClick={() => go("home")}>
          <ProductMark size={34} />
        </button>
        <NavList id="zc-nav" entries={offered(CLIENT_MAIN_PAGES)} page={page} go={go} buttonClass="zc-nav" />
        <div class="side-spacer" />
        <NavList id="zc-nav2" entries={offered(UTILITY_PAGES)} page={page} go={go} buttonClass="zc-nav" />
        <button
          type="button"
          class="zc-exit"
          title={back}
          aria-label={back}
          onClick={(event) => switchUi("launcher", { x: event.clientX, y: event.clientY })}
        >
          <ProductMark size={22} />
          <span translate={false}>
            ZENVAR
            <br />
            LAUNCHER
          </span>
          <span aria-hidden="true">←</span>
        </button>
      </aside>
      <div class="zc-column">
        <header class="zc-top">
          <div class="zc-brand">
            <b translate={false}>
              Z<em>CLIENT</em>
            </b>
            <small>v1.0.0</small>
          </div>
          <div class="zc-title" key={page}>
            <h1>{translate(title)}</h1>
            <p>{translate(subtitle)}</p>
          </div>
          <button type="button" class="btn appearance-open" aria-label={translate("Görünüm")} title={translate("Görünüm")} onClick={open}>
            <Icon name="palette" />
          </button>
        </header>
        <main id="main" ref={mainRef} class={page === "home" ? "zc-main is-home" : "zc-main"}>
          {children}
          {statusStrip}
        </main>
      </div>
    </div>
  );
}
