// What the music service says is playing, as the native side answers it.
export interface NowPlaying {
  title: string;
  artists: string;
  album: string;
  image: string | null;
  url: string | null;
  duration_ms: number;
  progress_ms: number;
  is_playing: boolean;
  shuffle: boolean;
  device: string | null;
  volume: number | null;
}

export interface SpotifyStatus {
  connected: boolean;
  name: string | null;
  redirect_uri: string;
}

export function trackKey(now: NowPlaying): string {
  return now.url ?? `${now.title}|${now.artists}`;
}
