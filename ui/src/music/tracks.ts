// The launcher radio's own tracks. None is carried yet: the radio shows that they are coming.
export interface Track {
  id: string;
  title: string;
  src: string;
  hue: readonly [number, number];
}

export const TRACKS: readonly Track[] = [];

// Gives the player its colours while there is no track.
export const PLACEHOLDER_TRACK: Track = { id: "none", title: "", src: "", hue: [262, 330] };
