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
