import { useEffect, useRef } from "preact/hooks";

import { ServerPanel } from "../servers/ServerPanel";
import { JavaPanel } from "../settings/JavaPanel";
import { useSecondaryParts } from "../shell/drawn_later";
import type { ShellPage } from "../shell/page_types";
import { formatLocale, translate } from "../texts/translate";
import { useInstalledVersions } from "../versions/installed";
import { currentGame, loaderLabel } from "./game";
import { LaunchPanel } from "./LaunchPanel";
import { NewsList } from "./NewsList";

// Moves the hero's layers after the pointer, easing toward it frame by frame.
function useParallax(hero: { current: HTMLElement | null }) {
  useEffect(() => {
    const element = hero.current;
    if (!element) return;
    let target = { x: 0, y: 0 };
    let shown = { x: 0, y: 0 };
    let frame = 0;
    let last: number | null = null;
    const step = (time: number) => {
      const dt = last === null ? 0 : Math.min(0.05, (time - last) / 1000);
      last = time;
      const factor = 1 - Math.exp(-7 * dt);
      shown = { x: shown.x + (target.x - shown.x) * factor, y: shown.y + (target.y - shown.y) * factor };
      const snapped = Math.abs(target.x - shown.x) < 0.001 && Math.abs(target.y - shown.y) < 0.001;
      if (snapped) shown = { ...target };
      element.style.setProperty("--mx", shown.x.toFixed(4));
      element.style.setProperty("--my", shown.y.toFixed(4));
      frame = snapped ? 0 : requestAnimationFrame(step);
      if (snapped) last = null;
    };
    const aim = (next: { x: number; y: number }) => {
      target = next;
      if (!frame) frame = requestAnimationFrame(step);
    };
    const onMove = (event: PointerEvent) => {
      const rect = element.getBoundingClientRect();
      aim({ x: ((event.clientX - rect.left) / rect.width) * 2 - 1, y: ((event.clientY - rect.top) / rect.height) * 2 - 1 });
    };
    const onLeave = () => aim({ x: 0, y: 0 });
    element.addEventListener("pointermove", onMove);
    element.addEventListener("pointerleave", onLeave);
    return () => {
      cancelAnimationFrame(frame);
      element.removeEventListener("pointermove", onMove);
      element.removeEventListener("pointerleave", onLeave);
    };
  }, []);
}

// The home page: the chosen game with its launch panel, the Java notice while Java is missing,
// and the news, with the community servers beside them.
export function HomePage(shell: ShellPage) {
  const { s, homeMode } = shell;
  const hero = useRef<HTMLElement>(null);
  useParallax(hero);
  const game = currentGame(s, homeMode);
  const account = s.accounts.find((candidate) => candidate.id === s.selected_account);
  const label = loaderLabel(game);
  // Nothing is installed yet on a first start: there is no world to go back to. Until the
  // installed versions are known the line stays empty rather than say the wrong one.
  const installed = useInstalledVersions(!s.load_failed);
  const firstStart = installed.data !== undefined && installed.data.length === 0;
  const returning = installed.data !== undefined ? installed.data.length > 0 : installed.error !== null || s.load_failed;
  // The news under the hero and the servers beside it come a frame after the window's first one;
  // an empty box holds the servers' column meanwhile, so that the main column keeps its width.
  const secondary = useSecondaryParts();
  return (
    <div class="home-layout">
      <div class="home-main">
        <section class="hero" id="hero" ref={hero}>
          <div class="moon-l" aria-hidden="true">
            <div class="moon" />
          </div>
          <div class="sky" aria-hidden="true" />
          <div class="c1" aria-hidden="true" />
          <div class="c2" aria-hidden="true" />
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
            <p class="lbl hero-line">
              {firstStart ? translate("İlk maceran burada başlıyor.") : returning ? translate("Dünyana kaldığın yerden devam et.") : "\u00a0"}
            </p>
          </div>
          <div class="hero-stage">
            <LaunchPanel shell={shell} />
          </div>
        </section>
        {s.java_status?.kind === "missing" && <JavaPanel s={s} run={shell.run} failure={shell.javaFailure} />}
        {secondary && <NewsList news={shell.news} s={s} run={shell.run} />}
      </div>
      {secondary ? <ServerPanel s={s} run={shell.run} notice={shell.notice} /> : <div />}
    </div>
  );
}
