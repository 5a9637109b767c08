import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";

import { Icon } from "../controls/Icon";
import { usePreferences } from "../preferences/context";
import type { Music } from "../preferences/preferences";
import { translate } from "../texts/translate";
import { useEngineState } from "./hooks";
import { LauncherMusicTab } from "./LauncherMusicTab";
import { musicEngine } from "./music_engine";
import { clampOffset, storedOffset, storeOffset, type Offset } from "./music_offset";
import { MusicNotice } from "./MusicNotice";
import { spotifySync } from "./spotify_sync";
import { SpotifyMark } from "./SpotifyMark";
import { SpotifyTab } from "./SpotifyTab";
import { PLACEHOLDER_TRACK } from "./tracks";
import "./music.css";

const AUTOPLAY_DELAY_MS = 900;

// Presses on these start their own action, not a drag.
const notDragging = (target: EventTarget | null) => target instanceof Element && target.closest("button, input, select, textarea, a") !== null;

// Drags the widget by its head (or anywhere on the compact form), keeps it inside its parent and
// remembers where it was left.
function useDraggable(widget: { current: HTMLElement | null }, shown: boolean) {
  const [offset, setOffset] = useState<Offset>(storedOffset);
  const current = useRef(offset);
  current.current = offset;
  const clamped = (next: Offset) => {
    const element = widget.current;
    const parent = element?.offsetParent ?? element?.parentElement;
    if (!element || !parent) return next;
    const box = element.getBoundingClientRect();
    const home = { left: box.left - current.current.x, right: box.right - current.current.x, top: box.top - current.current.y, bottom: box.bottom - current.current.y };
    return clampOffset(next, home, parent.getBoundingClientRect());
  };
  useLayoutEffect(() => {
    if (!shown) return;
    const keepInside = () => setOffset((previous) => clamped(previous));
    keepInside();
    window.addEventListener("resize", keepInside);
    return () => window.removeEventListener("resize", keepInside);
  }, [shown]);
  const onPointerDown = (event: PointerEvent, anywhere: boolean) => {
    const element = widget.current;
    if (!element || event.button !== 0 || notDragging(event.target)) return;
    if (!anywhere && !(event.target as Element).closest(".mp-head")) return;
    const start = { x: event.clientX, y: event.clientY, offset: current.current };
    element.setPointerCapture?.(event.pointerId);
    element.classList.add("dragging");
    const move = (moved: PointerEvent) =>
      setOffset(clamped({ x: start.offset.x + moved.clientX - start.x, y: start.offset.y + moved.clientY - start.y }));
    const end = () => {
      element.classList.remove("dragging");
      element.removeEventListener("pointermove", move);
      element.removeEventListener("pointerup", end);
      element.removeEventListener("lostpointercapture", end);
      storeOffset(current.current);
    };
    element.addEventListener("pointermove", move);
    element.addEventListener("pointerup", end);
    element.addEventListener("lostpointercapture", end);
  };
  const onDoubleClick = (event: MouseEvent) => {
    if ((event.target as Element).closest("button")) return;
    setOffset({ x: 0, y: 0 });
    storeOffset(null);
  };
  return { offset, onPointerDown, onDoubleClick };
}

// The floating music player: the launcher radio or Spotify, compact or full, and the notice
// when the radio gave way to Spotify.
export function MusicWidget({ running }: { running: boolean }) {
  const { prefs, update } = usePreferences();
  const music = prefs.music;
  const engine = useEngineState();
  const widget = useRef<HTMLElement>(null);
  const latest = useRef({ music, running });
  latest.current = { music, running };
  const { offset, onPointerDown, onDoubleClick } = useDraggable(widget, music.widget);
  const set = (patch: Partial<Music>) => update({ music: { ...music, ...patch } });

  useEffect(() => musicEngine.configure(music), [music.volume, music.muted, music.shuffle, music.repeat]);

  useEffect(() => {
    spotifySync.start();
    const autoplay = setTimeout(() => {
      const now = latest.current;
      if (now.music.autoplay && now.music.source === "launcher" && !now.running) void spotifySync.startUnlessPlaying(() => musicEngine.resume());
    }, AUTOPLAY_DELAY_MS);
    return () => {
      clearTimeout(autoplay);
      spotifySync.stop();
      musicEngine.stop();
    };
  }, []);

  useEffect(() => {
    spotifySync.setBlocked(running && music.pause_in_game);
    if (!music.pause_in_game) return;
    if (running) musicEngine.gameRunning(true);
    else if (musicEngine.suspendedByGame) void spotifySync.startUnlessPlaying(() => musicEngine.gameRunning(false));
  }, [running, music.pause_in_game]);

  if (!music.widget) return <MusicNotice />;
  const spotify = music.source === "spotify";
  const track = musicEngine.tracks[engine.index] ?? PLACEHOLDER_TRACK;
  const style = { transform: `translate(${offset.x}px, ${offset.y}px)`, "--h1": track.hue[0], "--h2": track.hue[1] };
  const playingClass = engine.playing ? " playing" : "";
  if (music.compact) {
    return (
      <>
        <aside
          ref={widget}
          class={`music-player compact${playingClass}`}
          aria-label={translate("Müzik çalar")}
          style={style}
          onPointerDown={(event) => onPointerDown(event, true)}
          onDblClick={onDoubleClick}
        >
          <button type="button" class="mp-compact-disc" aria-label={translate("Müzik çaları genişlet")} onClick={() => set({ compact: false })}>
            {spotify ? <SpotifyMark /> : <span class="mp-disc" aria-hidden="true" />}
          </button>
          <span class="mp-compact-text">
            <b>{spotify ? "Spotify" : track.title || "ZenvarLauncher"}</b>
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
        <MusicNotice />
      </>
    );
  }
  return (
    <>
      <aside
        ref={widget}
        class={`music-player${playingClass}${spotify ? " spotify" : ""}`}
        aria-label={translate("Müzik çalar")}
        style={style}
        onPointerDown={(event) => onPointerDown(event, false)}
        onDblClick={onDoubleClick}
      >
        <div class="mp-head" title={translate("Taşımak için sürükle, sıfırlamak için çift tıkla")}>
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
          <button type="button" aria-label={translate("Müzik çaları küçült")} title={translate("Müzik çaları küçült")} onClick={() => set({ compact: true })}>
            <Icon name="minimize" />
          </button>
          <button type="button" class="mp-close" aria-label={translate("Müzik çaları kapat")} title={translate("Müzik çaları kapat")} onClick={() => set({ widget: false })}>
            <Icon name="close" />
          </button>
        </div>
        {spotify ? <SpotifyTab /> : <LauncherMusicTab />}
      </aside>
      <MusicNotice />
    </>
  );
}
