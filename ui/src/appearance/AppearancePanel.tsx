import { Toggle } from "../controls/Toggle";
import { usePreferences } from "../preferences/context";
import type { Preferences } from "../preferences/preferences";
import { translateNative } from "../texts/native_texts";
import { markText, translate } from "../texts/translate";
import { AmbienceControls } from "./AmbienceControls";
import { CustomThemeEditor } from "./CustomThemeEditor";
import { SkinGrid } from "./SkinGrid";

const SWITCHES: readonly { key: "particles" | "animations" | "splash"; label: string }[] = [
  { key: "particles", label: markText("Arka plan parçacıkları") },
  { key: "animations", label: markText("Animasyonlar") },
  { key: "splash", label: markText("Açılış animasyonu") },
];

// Everything about the look and the sound: skins, the custom theme, motion and the ambience.
export function AppearancePanel({ inDrawer = false }: { inDrawer?: boolean }) {
  const { prefs, update, preview, error } = usePreferences();
  return (
    <div class="appearance-panel">
      <h2 class={inDrawer ? "visually-hidden" : undefined}>{translate("Görünüm")}</h2>
      <p class="lbl">{translate("Oyun alanını sana göre düzenle.")}</p>
      <SkinGrid />
      <CustomThemeEditor />
      {SWITCHES.map((entry) => (
        <label key={entry.key} class="switch-row">
          <Toggle
            checked={prefs[entry.key]}
            data-preference={entry.key}
            onChange={(event) => update({ [entry.key]: event.currentTarget.checked } as Partial<Preferences>)}
          />
          <span>{translate(entry.label)}</span>
        </label>
      ))}
      <button type="button" class="btn splash-preview" onClick={preview}>
        {translate("Açılışı önizle")}
      </button>
      <h3>{translate("Ses ve ambiyans")}</h3>
      <AmbienceControls />
      {error && (
        <p class="error appearance-error" role="alert">
          {translateNative(error)}
        </p>
      )}
    </div>
  );
}
