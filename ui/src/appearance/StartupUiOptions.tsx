import { useEffect, useRef } from "preact/hooks";

import { usePreferences } from "../preferences/context";
import type { StartupUi } from "../preferences/preferences";
import { markText, translate } from "../texts/translate";

const CHOICES: readonly { value: Exclude<StartupUi, null>; title: string; text: string; recommended?: boolean }[] = [
  { value: "zclient", title: markText("Her zaman ZClient"), text: markText("Launcher doğrudan ZClient arayüzüyle açılır.") },
  { value: "launcher", title: markText("Her zaman ZenvarLauncher"), text: markText("Launcher klasik ZenvarLauncher arayüzüyle açılır.") },
  { value: "last", title: markText("Son kullandığım arayüz"), text: markText("Launcher'ı hangi arayüzde kapattıysan onunla açılır."), recommended: true },
];

// Which interface the launcher opens with.
export function StartupUiOptions({ onPick, focusFirst = false }: { onPick?: () => void; focusFirst?: boolean }) {
  const { prefs, update } = usePreferences();
  const first = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    if (focusFirst) first.current?.focus();
  }, []);
  return (
    <div class="startup-ui-options" role="radiogroup" aria-label={translate("Açılış arayüzü")}>
      {CHOICES.map((choice, index) => (
        <button
          key={choice.value}
          ref={index === 0 ? first : undefined}
          type="button"
          role="radio"
          aria-checked={prefs.startup_ui === choice.value}
          class={prefs.startup_ui === choice.value ? "startup-ui-option on" : "startup-ui-option"}
          data-startup={choice.value}
          onClick={() => {
            update({ startup_ui: choice.value });
            onPick?.();
          }}
        >
          <span class={`startup-ui-picture ${choice.value}`} aria-hidden="true">
            <i />
            <i />
          </span>
          <span class="startup-ui-text">
            <b>{translate(choice.title)}</b>
            <small>{translate(choice.text)}</small>
          </span>
          {choice.recommended && <span class="badge">{`✦ ${translate("Önerilen")}`}</span>}
        </button>
      ))}
    </div>
  );
}
