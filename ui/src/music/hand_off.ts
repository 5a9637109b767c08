// Who plays: the launcher radio gives way to Spotify and comes back when Spotify goes silent,
// unless the player chose to play over it.

export interface HandOffState {
  held: boolean;
  override: string | null;
  awaitingOverride: boolean;
  active: boolean;
  track: string | null;
  remainingMs: number;
}

export interface SpotifyPlayback {
  online: boolean;
  playing: boolean;
  track: string | null;
  remainingMs: number;
}

export type HandOffAction = "resume" | "playing" | "changed" | null;

// The time left on a track within which the next one is taken to follow on its own.
export const TRACK_END_WINDOW_MS = 8_000;

export const INITIAL_HAND_OFF: HandOffState = { held: false, override: null, awaitingOverride: false, active: false, track: null, remainingMs: 0 };

export const SPOTIFY_OFFLINE: SpotifyPlayback = { online: false, playing: false, track: null, remainingMs: 0 };

export function decideHandOff(state: HandOffState, spotify: SpotifyPlayback, radioPlaying: boolean): { state: HandOffState; action: HandOffAction } {
  if (!spotify.online) return { state: INITIAL_HAND_OFF, action: state.held && !radioPlaying ? "resume" : null };
  const next = { ...state, active: spotify.playing, track: spotify.track, remainingMs: spotify.remainingMs };
  if (!spotify.playing) return { state: { ...next, override: null, awaitingOverride: false }, action: null };
  if (state.awaitingOverride) return { state: { ...next, override: spotify.track, awaitingOverride: false }, action: null };
  if (!radioPlaying) return { state: next, action: null };
  if (state.override === null) return { state: { ...next, held: true }, action: "playing" };
  if (state.override === spotify.track) return { state: next, action: null };
  if (state.remainingMs < TRACK_END_WINDOW_MS) return { state: { ...next, override: spotify.track }, action: null };
  return { state: { ...next, held: true, override: null }, action: "changed" };
}
