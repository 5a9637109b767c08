import type { ComponentChildren, JSX } from "preact";

import { systemWantsReducedMotion } from "../appearance/motion";
import { Icon } from "../controls/Icon";
import { usePreferences } from "../preferences/context";
import type { NavEntry, PageKey } from "../shell/page_types";
import { translate } from "../texts/translate";

interface NavListProps {
  id: string;
  entries: readonly NavEntry[];
  page: PageKey;
  go: (page: PageKey) => void;
  buttonClass?: string;
  icon?: (entry: NavEntry) => ComponentChildren;
}

// A ripple from the point pressed, removed when its animation ends.
function ripple(event: PointerEvent) {
  const button = event.currentTarget as HTMLElement;
  const rect = button.getBoundingClientRect();
  const wave = document.createElement("span");
  wave.className = "ripple";
  wave.style.left = `${event.clientX - rect.left}px`;
  wave.style.top = `${event.clientY - rect.top}px`;
  wave.addEventListener("animationend", () => wave.remove());
  button.appendChild(wave);
}

// A list of page buttons with an indicator beside the current one.
export function NavList({ id, entries, page, go, buttonClass = "nav", icon = (entry) => <Icon name={entry.icon} /> }: NavListProps) {
  const { prefs } = usePreferences();
  const index = entries.findIndex((entry) => entry.key === page);
  const indicator = { "--idx": Math.max(index, 0), opacity: index < 0 ? 0 : 1 } as JSX.CSSProperties;
  return (
    <nav id={id}>
      <span class="ind" id={id === "nav" ? "ind" : undefined} style={indicator} />
      {entries.map((entry) => {
        const label = translate(entry.label);
        return (
          <button
            key={entry.key}
            type="button"
            class={entry.key === page ? `${buttonClass} on` : buttonClass}
            aria-current={entry.key === page ? "page" : undefined}
            data-p={entry.key}
            title={label}
            onPointerDown={(event) => prefs.animations && !systemWantsReducedMotion() && ripple(event)}
            onClick={() => go(entry.key)}
          >
            <span class="tile">{icon(entry)}</span>
            <span class="t">{label}</span>
          </button>
        );
      })}
    </nav>
  );
}
