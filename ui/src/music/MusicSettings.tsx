import { Toggle } from "../controls/Toggle";
import { usePreferences } from "../preferences/context";
import type { Music } from "../preferences/preferences";
import { markText, translate } from "../texts/translate";
import { VolumeControl } from "./VolumeControl";

const SWITCHES: readonly { key: "widget" | "autoplay" | "pause_in_game" | "shuffle"; label: string; description: string }[] = [
  { key: "widget", label: markText("Müzik çaları göster"), description: markText("Üst çubuğun altındaki çalar. Başlık çubuğundaki nota simgesiyle de açılıp kapanır.") },
  { key: "autoplay", label: markText("Açılışta müziği başlat"), description: markText("Launcher açıldığında parçalar rastgele sırayla çalmaya başlar.") },
  { key: "pause_in_game", label: markText("Oyun açıkken duraklat"), description: markText("Minecraft başlayınca müzik yavaşça susar, oyun kapanınca kaldığı yerden devam eder.") },
  { key: "shuffle", label: markText("Karışık çal"), description: markText("Kapalıyken parçalar liste sırasıyla çalar.") },
];

// The music player's options in the settings.
export function MusicSettings() {
  const { prefs, update } = usePreferences();
  const set = (patch: Partial<Music>) => update({ music: { ...prefs.music, ...patch } });
  return (
    <div class="music-settings">
      {SWITCHES.map((entry) => (
        <label class="setting-check music-switch" key={entry.key} data-music={entry.key}>
          <Toggle role="switch" checked={prefs.music[entry.key]} onChange={(event) => set({ [entry.key]: event.currentTarget.checked })} />
          <span>
            {translate(entry.label)}
            <small>{translate(entry.description)}</small>
          </span>
        </label>
      ))}
      <VolumeControl volume={prefs.music.volume} muted={prefs.music.muted} onVolume={(volume) => set({ volume, muted: false })} onMute={() => set({ muted: !prefs.music.muted })} />
    </div>
  );
}
