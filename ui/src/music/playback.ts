import { useEffect, useRef } from "preact/hooks";

import { isResting, subscribeRest } from "../appearance/rest";
import { usePreferences } from "../preferences/context";
import { musicEngine } from "./music_engine";
import { spotifySync } from "./spotify_sync";

const AUTOPLAY_DELAY_MS = 900;

// The player's work for as long as the shell lives, whether the player is shown or not: the
// engine follows the music preferences, the radio starts by itself when asked to, Spotify is
// followed, and the music pauses while the game runs.
export function useMusicPlayback(running: boolean) {
  const { prefs } = usePreferences();
  const music = prefs.music;
  const latest = useRef({ music, running });
  latest.current = { music, running };

  useEffect(() => musicEngine.configure(music), [music.volume, music.muted, music.shuffle, music.repeat]);

  // Spotify is followed only as far as the window's rest allows.
  useEffect(() => {
    spotifySync.setResting(isResting());
    return subscribeRest((resting) => spotifySync.setResting(resting));
  }, []);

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
}
