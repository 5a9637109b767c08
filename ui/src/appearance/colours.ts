// Colour arithmetic on "#rrggbb" texts.

function channels(colour: string): [number, number, number] {
  const value = parseInt(colour.slice(1), 16);
  return [(value >> 16) & 255, (value >> 8) & 255, value & 255];
}

// The first colour with the given share of the second mixed in.
export function mixColours(base: string, other: string, share: number): string {
  const [a, b] = [channels(base), channels(other)];
  return `#${a.map((channel, index) => Math.round(channel * (1 - share) + b[index] * share).toString(16).padStart(2, "0")).join("")}`;
}

// Relative brightness without the gamma step: 0.2126 R + 0.7152 G + 0.0722 B, channels in 0..1.
export function luminance(colour: string): number {
  const [red, green, blue] = channels(colour).map((channel) => channel / 255);
  return 0.2126 * red + 0.7152 * green + 0.0722 * blue;
}
