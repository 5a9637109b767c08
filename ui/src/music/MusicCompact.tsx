import { Icon } from "../controls/Icon";
import { usePreferences } from "../preferences/context";
import type { Music } from "../preferences/preferences";
import { translate } from "../texts/translate";
import { useEngineState } from "./hooks";
import { musicEngine } from "./music_engine";
import { SpotifyMark } from "./SpotifyMark";
import { PLACEHOLDER_TRACK } from "./tracks";

// The folded player, one line: in the title bar beside the note, or under the top bar where the
// window has no title bar of its own. Drawn only while the player is shown and folded.
export function MusicCompact() {
  const { prefs, update } = usePreferences();
  const music = prefs.music;
  const engine = useEngineState();
  if (!music.widget || !music.compact) return null;
  const set = (patch: Partial<Music>) => update({ music: { ...music, ...patch } });
  const spotify = music.source === "spotify";
  const track = musicEngine.tracks[engine.index] ?? PLACEHOLDER_TRACK;
  const title = spotify ? "Spotify" : track.title || "ZenvarLauncher";
  return (
    <aside
      class={`music-player compact${engine.playing ? " playing" : ""}`}
      aria-label={translate("Müzik çalar")}
      style={{ "--h1": track.hue[0], "--h2": track.hue[1] }}
    >
      <button type="button" class="mp-compact-disc" aria-label={translate("Müzik çaları genişlet")} onClick={() => set({ compact: false })}>
        {spotify ? <SpotifyMark /> : <span class="mp-disc" aria-hidden="true" />}
      </button>
      <span class="mp-compact-text" title={title}>
        <b>{title}</b>
        <small>{spotify ? translate("Spotify") : "ZenvarLauncher Radio"}</small>
      </span>
      {!spotify && (
        <>
          <button type="button" aria-label={engine.playing ? translate("Duraklat") : translate("Oynat")} onClick={() => musicEngine.toggle()}>
            <Icon name={engine.playing ? "pause" : "play"} />
          </button>
          <button type="button" aria-label={translate("Sonraki parça")} onClick={() => musicEngine.next()}>
            <Icon name="next" />
          </button>
        </>
      )}
      <button type="button" aria-label={translate("Müzik çaları genişlet")} onClick={() => set({ compact: false })}>
        <Icon name="expand" />
      </button>
      <button type="button" class="mp-close" aria-label={translate("Müzik çaları kapat")} onClick={() => set({ widget: false })}>
        <Icon name="close" />
      </button>
    </aside>
  );
}
