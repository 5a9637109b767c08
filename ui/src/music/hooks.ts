import { useEffect, useState } from "preact/hooks";

import { musicEngine, type EngineState } from "./music_engine";
import { spotifySync, type SpotifySnapshot } from "./spotify_sync";

export function useEngineState(): EngineState {
  const [state, setState] = useState(musicEngine.getState());
  useEffect(() => musicEngine.subscribe(setState), []);
  return state;
}

export function useSpotifySnapshot(): SpotifySnapshot {
  const [snapshot, setSnapshot] = useState(spotifySync.getSnapshot());
  useEffect(() => spotifySync.subscribe(setSnapshot), []);
  return snapshot;
}

// Windows this small open the player as a dialog: no strip of the page is spared for it there.
export const SMALL_WINDOW_QUERY = "(max-width: 760px), (max-height: 600px)";

export function useSmallWindow(): boolean {
  const query = () => (typeof matchMedia === "function" ? matchMedia(SMALL_WINDOW_QUERY) : null);
  const [small, setSmall] = useState(() => query()?.matches ?? false);
  useEffect(() => {
    const list = query();
    if (!list) return;
    const onChange = () => setSmall(list.matches);
    onChange();
    list.addEventListener("change", onChange);
    return () => list.removeEventListener("change", onChange);
  }, []);
  return small;
}
