import { useState } from "preact/hooks";

import { Icon } from "../controls/Icon";
import { usePreferences } from "../preferences/context";
import type { Music } from "../preferences/preferences";
import { translate } from "../texts/translate";
import { ControlButton } from "./ControlButton";
import { useEngineState } from "./hooks";
import { musicEngine } from "./music_engine";
import { SeekBar } from "./SeekBar";
import { Visualizer } from "./Visualizer";
import { VolumeControl } from "./VolumeControl";

// The launcher radio: cover, position, controls, volume and the track list; a note that the
// tracks are coming while there are none.
export function LauncherMusicTab() {
  const { prefs, update } = usePreferences();
  const engine = useEngineState();
  const [listOpen, setListOpen] = useState(false);
  const tracks = musicEngine.tracks;
  if (tracks.length === 0) {
    return (
      <div class="mp-body mp-empty">
        <Icon name="music" />
        <b>{translate("Launcher müzikleri yakında")}</b>
        <p class="lbl">{translate("Şimdilik müziğini Spotify sekmesinden bağlayıp çalabilirsin.")}</p>
      </div>
    );
  }
  const set = (patch: Partial<Music>) => update({ music: { ...prefs.music, ...patch } });
  const track = tracks[engine.index];
  const position = `${engine.index + 1} / ${tracks.length}`;
  return (
    <div class="mp-body mp-radio">
      <div class={engine.playing ? "mp-cover spinning" : "mp-cover"}>
        <Visualizer analyser={musicEngine.analyser} playing={engine.playing} animations={prefs.animations} hues={track.hue} />
        <span class="mp-disc" aria-hidden="true" />
      </div>
      <b class="mp-title" title={track.title}>
        {track.title}
      </b>
      <small class="lbl mp-subtitle">
        {`ZenvarLauncher Radio · ${position}`}
        {engine.loading && ` · ${translate("Yükleniyor…")}`}
      </small>
      <SeekBar label={translate("Parça konumu")} time={engine.time} duration={engine.duration} onSeek={(seconds) => musicEngine.seek(seconds)} />
      <div class="mp-controls">
        <ControlButton label={translate("Karışık çal")} icon="shuffle" pressed={prefs.music.shuffle} onClick={() => set({ shuffle: !prefs.music.shuffle })} />
        <ControlButton label={translate("Önceki parça")} icon="prev" onClick={() => musicEngine.previous()} />
        <ControlButton
          class="mp-play"
          label={engine.playing ? translate("Duraklat") : translate("Oynat")}
          icon={engine.playing ? "pause" : "play"}
          onClick={() => musicEngine.toggle()}
        />
        <ControlButton label={translate("Sonraki parça")} icon="next" onClick={() => musicEngine.next()} />
        <ControlButton
          label={translate("Parçayı tekrarla")}
          icon="repeat"
          pressed={prefs.music.repeat === "one"}
          onClick={() => set({ repeat: prefs.music.repeat === "one" ? "all" : "one" })}
        >
          {prefs.music.repeat === "one" && <sup>1</sup>}
        </ControlButton>
      </div>
      <VolumeControl volume={prefs.music.volume} muted={prefs.music.muted} onVolume={(volume) => set({ volume, muted: false })} onMute={() => set({ muted: !prefs.music.muted })} />
      <button type="button" class="mp-list-toggle" aria-expanded={listOpen} onClick={() => setListOpen(!listOpen)}>
        <Icon name="list" />
        {`${translate("Çalma listesi")} ▾`}
      </button>
      {listOpen && (
        <ol class="mp-list">
          {tracks.map((entry, index) => (
            <li key={entry.id} class={index === engine.index ? "current" : undefined}>
              <button type="button" onClick={() => musicEngine.play(index)}>
                <span class="mp-list-number">{index + 1}</span>
                {entry.title}
                {index === engine.index && engine.playing && (
                  <span class="mp-bars" aria-hidden="true">
                    <i />
                    <i />
                    <i />
                  </span>
                )}
              </button>
            </li>
          ))}
        </ol>
      )}
      {engine.error && (
        <p class="mp-error" role="alert">
          {translate(engine.error)}
          <button type="button" class="modal-close" aria-label={translate("Kapat")} onClick={() => musicEngine.clearError()}>
            ×
          </button>
        </p>
      )}
    </div>
  );
}
