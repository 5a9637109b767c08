import { Icon } from "../controls/Icon";
import { usePreferences } from "../preferences/context";
import { translate } from "../texts/translate";
import { useEngineState } from "./hooks";

// The title bar's note: shows or hides the player.
export function MusicButton() {
  const { prefs, update } = usePreferences();
  const { playing } = useEngineState();
  const shown = prefs.music.widget;
  const label = shown ? translate("Müzik çaları kapat") : translate("Müzik çaları aç");
  const classes = ["window-music", playing && "playing", shown && "open"].filter(Boolean).join(" ");
  return (
    <button type="button" class={classes} aria-pressed={shown} aria-label={label} title={label} onClick={() => update({ music: { ...prefs.music, widget: !shown, compact: false } })}>
      <Icon name="music" />
    </button>
  );
}
