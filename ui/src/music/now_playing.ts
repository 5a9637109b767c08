import type { NowPlaying } from "../bridge";

// What the music service says is playing, and whether an account is connected, as the native
// side answers them.
export type { NowPlaying, SpotifyStatus } from "../bridge";

export function trackKey(now: NowPlaying): string {
  return now.url ?? `${now.title}|${now.artists}`;
}
