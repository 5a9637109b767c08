import type { JSX } from "preact";

import { translateNative } from "../texts/native_texts";
import { formatLocale, markText, translate } from "../texts/translate";
import type { LogLine, Outcome } from "./activity_log";

const OUTCOME_TEXTS: Record<Outcome, string> = {
  running: markText("Sürüyor"),
  done: markText("Tamamlandı"),
  failed: markText("Başarısız"),
  cancelled: markText("İptal edildi"),
  needs_java: markText("Java gerekli"),
};

// The time a line began, as the display language writes a time of day.
export function lineTime(at: number): string {
  return new Intl.DateTimeFormat(formatLocale(), { hour: "2-digit", minute: "2-digit", second: "2-digit" }).format(at);
}

// Everything the session has reported, oldest first: each job on one line with the time it began,
// its latest step or how it ended, each native text in the display language.
export function ActivityPage({ log }: { log: readonly LogLine[] }) {
  return (
    <section class="glass activity-log">
      {log.length === 0 ? (
        <p class="lbl">{translate("Bu oturumda henüz bir işlem yapılmadı.")}</p>
      ) : (
        log.map((line, index) => (
          <p
            key={line.id}
            class="activity-entry"
            data-outcome={line.outcome ?? undefined}
            style={{ "--delay": `${Math.min(index, 20) * 25}ms` } as JSX.CSSProperties}
          >
            <time class="activity-time" dateTime={new Date(line.at).toISOString()}>
              {lineTime(line.at)}
            </time>
            <span class="activity-text">{translateNative(line.text)}</span>
            {line.latest !== line.text && <span class="activity-step">{translateNative(line.latest)}</span>}
            {line.outcome && <span class="activity-outcome">{translate(OUTCOME_TEXTS[line.outcome])}</span>}
          </p>
        ))
      )}
    </section>
  );
}
