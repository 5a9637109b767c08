import { useEffect, useRef } from "preact/hooks";

import { insideDesktopWindow } from "../bridge";
import { Icon } from "../controls/Icon";
import { usePreferences } from "../preferences/context";
import type { Music } from "../preferences/preferences";
import { translate } from "../texts/translate";
import { useEngineState, useSmallWindow } from "./hooks";
import { LauncherMusicTab } from "./LauncherMusicTab";
import { MusicCompact } from "./MusicCompact";
import { musicEngine } from "./music_engine";
import { MusicNotice } from "./MusicNotice";
import { SpotifyMark } from "./SpotifyMark";
import { SpotifyTab } from "./SpotifyTab";
import { PLACEHOLDER_TRACK } from "./tracks";
import "./music.css";

// The open player: the source tabs with the fold and close buttons, and the chosen source.
function OpenPlayer({ placement }: { placement: "docked" | "dialog" }) {
  const { prefs, update } = usePreferences();
  const music = prefs.music;
  const engine = useEngineState();
  const set = (patch: Partial<Music>) => update({ music: { ...music, ...patch } });
  const spotify = music.source === "spotify";
  const track = musicEngine.tracks[engine.index] ?? PLACEHOLDER_TRACK;
  return (
    <aside
      class={`music-player ${placement}${engine.playing ? " playing" : ""}${spotify ? " spotify" : ""}`}
      aria-label={translate("Müzik çalar")}
      style={{ "--h1": track.hue[0], "--h2": track.hue[1] }}
    >
      <div class="mp-head">
        <div class="mp-tabs" role="group" aria-label={translate("Müzik kaynağı")}>
          <button type="button" class={spotify ? "mp-tab" : "mp-tab on"} aria-pressed={!spotify} data-source="launcher" onClick={() => set({ source: "launcher" })}>
            <Icon name="music" />
            {translate("Launcher")}
          </button>
          <button type="button" class={spotify ? "mp-tab on" : "mp-tab"} aria-pressed={spotify} data-source="spotify" onClick={() => set({ source: "spotify" })}>
            <SpotifyMark />
            {translate("Spotify")}
          </button>
        </div>
        <button type="button" class="mp-fold" aria-label={translate("Müzik çaları küçült")} title={translate("Müzik çaları küçült")} onClick={() => set({ compact: true })}>
          <Icon name="minimize" />
        </button>
        <button type="button" class="mp-close" aria-label={translate("Müzik çaları kapat")} title={translate("Müzik çaları kapat")} onClick={() => set({ widget: false })}>
          <Icon name="close" />
        </button>
      </div>
      {spotify ? <SpotifyTab /> : <LauncherMusicTab />}
    </aside>
  );
}

// A small window has no strip to spare: there the open player is a dialog over the page, and
// Escape or a click beside it folds the player into the title bar.
function PlayerDialog({ onFold }: { onFold: () => void }) {
  const dialog = useRef<HTMLDialogElement>(null);
  useEffect(() => {
    const element = dialog.current;
    if (element && !element.open) element.showModal();
  }, []);
  return (
    <dialog
      ref={dialog}
      class="music-dialog"
      aria-label={translate("Müzik çalar")}
      onCancel={(event) => {
        event.preventDefault();
        onFold();
      }}
      onClick={(event) => event.target === event.currentTarget && onFold()}
    >
      <OpenPlayer placement="dialog" />
    </dialog>
  );
}

// The player's place under the top bar, where it covers none of the page's controls: the notice
// of a radio that gave way to Spotify, and the open player as a strip that pushes the page down
// (a dialog in a small window). Folded, the player lives in the title bar, or here when the page
// runs outside the desktop window, which has none.
export function MusicWidget() {
  const { prefs, update } = usePreferences();
  const music = prefs.music;
  const small = useSmallWindow();
  const open = music.widget && !music.compact;
  const folded = music.widget && music.compact && !insideDesktopWindow();
  return (
    <div class="music-dock">
      <MusicNotice />
      {folded && <MusicCompact />}
      {open && (small ? <PlayerDialog onFold={() => update({ music: { ...music, compact: true } })} /> : <OpenPlayer placement="docked" />)}
    </div>
  );
}
