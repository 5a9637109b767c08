import type { JSX } from "preact";

import { translateNative } from "../texts/native_texts";
import { translate } from "../texts/translate";

// Everything the session has reported, oldest first, each native text in the display language.
export function ActivityPage({ log }: { log: readonly string[] }) {
  return (
    <section class="glass activity-log">
      {log.length === 0 ? (
        <p class="lbl">{translate("Bu oturumda henüz bir işlem yapılmadı.")}</p>
      ) : (
        log.map((entry, index) => (
          <p key={index} class="activity-entry" style={{ "--delay": `${Math.min(index, 20) * 25}ms` } as JSX.CSSProperties}>
            {translateNative(entry)}
          </p>
        ))
      )}
    </section>
  );
}
