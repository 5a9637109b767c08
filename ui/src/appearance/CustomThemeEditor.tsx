import type { JSX } from "preact";

import { RangeField } from "../controls/RangeField";
import { usePreferences } from "../preferences/context";
import { DEFAULT_CUSTOM_THEME, type CustomTheme } from "../preferences/preferences";
import { markText, translate } from "../texts/translate";
import { PALETTES } from "./skins";

const COLOUR_FIELDS: readonly { key: "accent" | "accent2" | "background" | "particle_color"; label: string }[] = [
  { key: "accent", label: markText("Vurgu rengi") },
  { key: "accent2", label: markText("İkinci renk (gradyan)") },
  { key: "background", label: markText("Arka plan tonu") },
  { key: "particle_color", label: markText("Parçacık rengi") },
];

// The custom theme's colours, particles and glow; shown while the custom skin is chosen.
export function CustomThemeEditor() {
  const { prefs, update } = usePreferences();
  if (prefs.skin !== "custom") return null;
  const theme = prefs.custom_theme;
  const change = (patch: Partial<CustomTheme>) => update({ custom_theme: { ...theme, ...patch } });
  const preview = {
    background: `linear-gradient(90deg, ${theme.accent}, ${theme.accent2}, ${theme.particle_color})`,
  } as JSX.CSSProperties;
  return (
    <section class="custom-theme" aria-label={translate("Özel tema")}>
      <div class="custom-theme-preview" style={preview}>
        <span class="shine" />
      </div>
      <div class="palette-chips" role="group" aria-label={translate("Hazır paletler")}>
        {PALETTES.map((palette) => (
          <button key={palette.label} type="button" class="palette-chip" onClick={() => change(palette.colours)}>
            <span
              class="palette-dot"
              style={{ background: `linear-gradient(135deg, ${palette.colours.accent} 50%, ${palette.colours.accent2} 50%)` }}
            />
            {translate(palette.label)}
          </button>
        ))}
      </div>
      <div class="colour-fields">
        {COLOUR_FIELDS.map((field) => (
          <label key={field.key} class="colour-field">
            <input type="color" value={theme[field.key]} onInput={(event) => change({ [field.key]: event.currentTarget.value.toLowerCase() })} />
            <span>{translate(field.label)}</span>
            <code>{theme[field.key].toUpperCase()}</code>
          </label>
        ))}
      </div>
      <RangeField label={translate("Parçacık yoğunluğu")} value={theme.particle_density} min={0} max={100} onChange={(value) => change({ particle_density: value })} />
      <RangeField label={translate("Parçacık hızı")} value={theme.particle_speed} min={25} max={300} step={5} onChange={(value) => change({ particle_speed: value })} />
      <RangeField label={translate("Ambiyans parlaklığı")} value={theme.glow} min={0} max={100} onChange={(value) => change({ glow: value })} />
      <button type="button" class="btn custom-theme-reset" onClick={() => update({ custom_theme: DEFAULT_CUSTOM_THEME })}>
        {translate("Özel temayı sıfırla")}
      </button>
    </section>
  );
}
