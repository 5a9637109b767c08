import type { ComponentChildren, RefObject } from "preact";
import { useState } from "preact/hooks";

import { ProductMark } from "../appearance/ProductMark";
import { Icon } from "../controls/Icon";
import { NavList } from "../layout/NavList";
import { TopBar } from "../layout/TopBar";
import { MusicWidget } from "../music/MusicWidget";
import { usePreferences } from "../preferences/context";
import { CLIENT_MAIN_PAGES, UTILITY_PAGES } from "../shell/navigation";
import type { NavEntry, PageKey, Run } from "../shell/page_types";
import { CLIENT_SCREENS } from "../shell/pages";
import type { AppState } from "../shell/types";
import { translate } from "../texts/translate";
import { ClientAccountMenu } from "./ClientAccountMenu";
import { ClientIcon } from "./ClientIcon";
import { LaunchOverlay } from "./LaunchOverlay";
import { PerformancePrompt } from "./PerformancePrompt";
import { SupportDialog, useGameFailureWatch } from "./SupportDialog";
import "./client.css";

interface ClientShellProps {
  s: AppState | null;
  run: Run;
  page: PageKey;
  go: (page: PageKey) => void;
  mainRef: RefObject<HTMLElement>;
  statusStrip: ComponentChildren;
  children: ComponentChildren;
}

// The rail's pages drawn with the client icons where the client has its own.
const CLIENT_DRAWN: readonly string[] = ["modules", "server", "layers"];
const navIcon = (entry: NavEntry) => (CLIENT_DRAWN.includes(entry.icon) ? <ClientIcon name={entry.icon} /> : <Icon name={entry.icon} />);

const offered = (entries: readonly NavEntry[]) => entries.filter((entry) => entry.key in CLIENT_SCREENS);

// The rail's page buttons: the client's own pages, then the launcher's shared ones.
export function ClientNav({ page, go }: { page: PageKey; go: (page: PageKey) => void }) {
  return (
    <>
      <NavList id="zc-nav" entries={offered(CLIENT_MAIN_PAGES)} page={page} go={go} buttonClass="nav zc-nav" icon={navIcon} />
      <div class="side-spacer" />
      <NavList id="zc-nav2" entries={offered(UTILITY_PAGES)} page={page} go={go} buttonClass="nav zc-nav" icon={navIcon} />
    </>
  );
}

// The client interface's frame: the rail, the launcher's top bar in the client's look with its
// support button and account menu, the main area, and the launch overlay, the performance
// question and the support dialog.
export function ClientShell({ s, run, page, go, mainRef, statusStrip, children }: ClientShellProps) {
  const { switchUi } = usePreferences();
  const [support, setSupport] = useState<{ failure: boolean } | null>(null);
  useGameFailureWatch(s?.status ?? "", () => setSupport({ failure: true }));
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
        <ClientNav page={page} go={go} />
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
        <TopBar
          page={page}
          state={s}
          run={run}
          go={go}
          client={{
            brand: (
              <div class="zc-brand" translate={false}>
                <b>
                  Z<em>CLIENT</em>
                </b>
                <small>v1.0.0</small>
              </div>
            ),
            tools: (
              <button
                type="button"
                class="btn zc-tool zc-support-open"
                title={translate("Destek")}
                aria-label={translate("Destek")}
                onClick={() => setSupport({ failure: false })}
              >
                <Icon name="info" />
              </button>
            ),
            account: s && <ClientAccountMenu s={s} run={run} go={go} />,
          }}
        />
        <MusicWidget />
        <main id="main" ref={mainRef} class={page === "home" ? "zc-main is-home" : "zc-main"}>
          {children}
          {statusStrip}
        </main>
      </div>
      <LaunchOverlay s={s} run={run} />
      <PerformancePrompt />
      {support && <SupportDialog failure={support.failure} run={run} onClose={() => setSupport(null)} />}
    </div>
  );
}
