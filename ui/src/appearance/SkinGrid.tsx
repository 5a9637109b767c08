import type { JSX } from "preact";

import { usePreferences } from "../preferences/context";
import { translate } from "../texts/translate";
import { SKIN_CHOICES } from "./skins";

// One button per skin, each with a small living picture of the launcher in its colours.
export function SkinGrid({ class: extra }: { class?: string }) {
  const { prefs, update } = usePreferences();
  return (
    <div class={extra ? `skin-grid ${extra}` : "skin-grid"}>
      {SKIN_CHOICES.map((skin) => {
        const custom = skin.key === "custom";
        const theme = prefs.custom_theme;
        const colours = {
          "--mini-base": custom ? theme.background : skin.base,
          "--mini-colour": custom ? theme.accent : skin.colour,
          "--mini-second": custom ? theme.accent2 : skin.second,
          "--mini-dots": custom ? theme.particle_color : skin.colour,
        } as JSX.CSSProperties;
        const selected = prefs.skin === skin.key;
        return (
          <button
            key={skin.key}
            type="button"
            class={selected ? "skin-choice on" : "skin-choice"}
            data-skin-choice={skin.key}
            aria-pressed={selected}
            onClick={() => update({ skin: skin.key })}
          >
            <span class="skin-mini" style={colours} aria-hidden="true">
              <span class="mini-side">
                <i />
                <i class="on" />
                <i />
              </span>
              <span class="mini-hero">
                <span class="mini-moon" />
              </span>
              <span class="mini-play" />
              <span class="mini-dots">
                <i />
                <i />
                <i />
              </span>
              {custom && <span class="mini-pencil">✎</span>}
            </span>
            <span class="skin-label">{translate(skin.label)}</span>
            {selected && <span class="check">✓</span>}
          </button>
        );
      })}
    </div>
  );
}
