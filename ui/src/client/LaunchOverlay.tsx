import { useEffect, useState } from "preact/hooks";

import { ProductMark } from "../appearance/ProductMark";
import { useResting } from "../appearance/rest";
import type { Run } from "../shell/page_types";
import type { AppState } from "../shell/types";
import { translateNative } from "../texts/native_texts";
import { translate } from "../texts/translate";
import { onClientLaunch, type ClientLaunchKind } from "./launch_event";
import { DONE_SHOWN_MS, nextStepIn, OVERLAY_TICK_MS, overlayStep } from "./launch_overlay_rules";

interface Launch {
  kind: ClientLaunchKind;
  start: number;
}

function overlayTitle(kind: ClientLaunchKind, done: boolean, running: boolean): string {
  if (done) return translate("Oyun açıldı. İyi oyunlar!");
  if (kind === "install") return translate("ZClient kuruluyor");
  return running ? translate("Oyun açılıyor") : translate("Oyun başlatılıyor");
}

// Follows a client-mode launch or install from its event until the game is ready, the core is
// idle again, or a running game never said it was ready.
export function LaunchOverlay({ s, run }: { s: AppState | null; run: Run }) {
  const [launch, setLaunch] = useState<Launch | null>(null);
  const [background, setBackground] = useState(false);
  const [done, setDone] = useState(false);
  const [now, setNow] = useState(() => Date.now());
  const resting = useResting();

  useEffect(
    () =>
      onClientLaunch((kind) => {
        const start = Date.now();
        setLaunch({ kind, start });
        setNow(start);
        setBackground(false);
        setDone(false);
      }),
    [],
  );

  // The overlay's clock ticks while the window does not rest; the end of a rest brings it up to date.
  useEffect(() => {
    if (!launch || resting) return;
    setNow(Date.now());
    const clock = setInterval(() => setNow(Date.now()), OVERLAY_TICK_MS);
    return () => clearInterval(clock);
  }, [launch, resting]);

  // Decided by the time as it is, not by the shown clock, which holds still while the window
  // rests: a launch that ends while nobody touches the window must still close its overlay. A
  // decision that waits only for time has a timer of its own.
  useEffect(() => {
    if (!launch || !s || done) return;
    const elapsed = Date.now() - launch.start;
    const step = overlayStep(launch.kind, elapsed, s);
    if (step === "done") setDone(true);
    else if (step === "close") setLaunch(null);
    const later = step === "wait" ? nextStepIn(launch.kind, elapsed, s) : null;
    if (later === null) return;
    const decide = setTimeout(() => setNow(Date.now()), later);
    return () => clearTimeout(decide);
  }, [launch, s, now, done]);

  useEffect(() => {
    if (!done) return;
    const closing = setTimeout(() => setLaunch(null), DONE_SHOWN_MS);
    return () => clearTimeout(closing);
  }, [done]);

  if (!launch || !s || background) return null;
  const seconds = Math.round((now - launch.start) / 1000);
  return (
    <div class="zc-launch-overlay" role="dialog" aria-modal="false" aria-live="polite" data-kind={launch.kind}>
      <div class={done ? "zc-launch-card done" : "zc-launch-card"}>
        <div class="zc-launch-orb">
          <ProductMark size={64} />
        </div>
        <h2>{overlayTitle(launch.kind, done, s.running)}</h2>
        {!done && (
          <>
            <p>
              {launch.kind === "install"
                ? translate("Oyun dosyaları indiriliyor. İlk kurulum internet hızına göre birkaç dakika sürebilir.")
                : translate("Bu biraz zaman alabilir, lütfen bekle. Oyun penceresi açılınca bu bildirim kendiliğinden kapanır.")}
            </p>
            <div class="zc-launch-bar" aria-hidden="true">
              <span />
            </div>
            <p class="zc-launch-status">
              {`${translateNative(s.status)} · `}
              <span class="zc-launch-seconds">{translate("{count} sn", { count: seconds })}</span>
            </p>
            <div class="actions">
              <button type="button" class="btn zc-launch-background" onClick={() => setBackground(true)}>
                {translate("Arka planda devam et")}
              </button>
              {s.busy && !s.running && (
                <button type="button" class="btn danger zc-launch-cancel" onClick={() => run("cancel_operation", {})}>
                  {translate("İptal")}
                </button>
              )}
            </div>
          </>
        )}
      </div>
    </div>
  );
}
