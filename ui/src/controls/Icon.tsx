import type { JSX } from "preact";

// The interface's line icons on a 24 × 24 grid, drawn with strokes; "mods" alone is filled. The
// client mode draws these too, beside its own (client/ClientIcon.tsx).
export const ICON_PATHS: Readonly<Record<string, readonly string[]>> = {
  mods: ["M12 2.5l8.5 4.8v9.4L12 21.5l-8.5-4.8V7.3z"],
  home: ["M3 11l9-7 9 7", "M5 9.5V20h14V9.5", "M10 20v-6h4v6"],
  versions: ["M12 3l9 5-9 5-9-5z", "M3 12.5l9 5 9-5", "M3 16.5l9 5 9-5"],
  profiles: ["M9 11a3.5 3.5 0 1 0 0-7 3.5 3.5 0 0 0 0 7z", "M2.5 20c0-3.6 2.9-6.5 6.5-6.5s6.5 2.9 6.5 6.5", "M15.5 4.2a3.2 3.2 0 0 1 0 6.3", "M18 14c2.2.7 3.5 3 3.5 6"],
  account: ["M12 12a4 4 0 1 0 0-8 4 4 0 0 0 0 8z", "M4 21c0-4.4 3.6-8 8-8s8 3.6 8 8"],
  folder: ["M3 6.5A1.5 1.5 0 0 1 4.5 5H9l2 2.5h8.5A1.5 1.5 0 0 1 21 9v9.5a1.5 1.5 0 0 1-1.5 1.5h-15A1.5 1.5 0 0 1 3 18.5z"],
  settings: ["M12 15a3 3 0 1 0 0-6 3 3 0 0 0 0 6z", "M12 2.5v3M12 18.5v3M2.5 12h3M18.5 12h3M5.3 5.3l2.1 2.1M16.6 16.6l2.1 2.1M5.3 18.7l2.1-2.1M16.6 7.4l2.1-2.1"],
  refresh: ["M20 12a8 8 0 1 1-2.4-5.7", "M20 4v5h-5"],
  play: ["M7 4.5l12 7.5-12 7.5z"],
  activity: ["M3 12h4l3-8 4 16 3-8h4"],
  shield: ["M12 3l8 3v6c0 4.8-3.4 8-8 9-4.6-1-8-4.2-8-9V6z", "M9 12l2 2 4-4"],
  plus: ["M12 5v14M5 12h14"],
  memory: ["M5 7h14v10H5z", "M8 7V4M12 7V4M16 7V4M8 20v-3M12 20v-3M16 20v-3", "M9 10h6v4H9z"],
  java: ["M5 10h11v4.5a5.5 5.5 0 0 1-5.5 5.5A5.5 5.5 0 0 1 5 14.5z", "M16 11.5h1.5a2.5 2.5 0 0 1 0 5H16", "M9 3c-1 1.5 1 2.5 0 4M12.5 3c-1 1.5 1 2.5 0 4"],
  rocket: ["M12 2.5c3.8 2.8 5 7 4 11.5H8c-1-4.5.2-8.7 4-11.5z", "M8 14l-3 4h4.5M16 14l3 4h-4.5", "M12 10.5a1.8 1.8 0 1 0 0-3.6 1.8 1.8 0 0 0 0 3.6z", "M10.5 18v3M13.5 18v3"],
  globe: ["M12 21a9 9 0 1 0 0-18 9 9 0 0 0 0 18z", "M3 12h18", "M12 3c3.2 3.2 3.2 14.8 0 18M12 3c-3.2 3.2-3.2 14.8 0 18"],
  palette: ["M12 3a9 9 0 1 0 0 18c1.4 0 2-1 1.5-2.1-.5-1.1.2-2.4 1.5-2.4H18a3 3 0 0 0 3-3C21 7.3 17 3 12 3z", "M7.5 12h.01M9.5 7.5h.01M14.5 7.5h.01M17 11h.01"],
  sparkle: ["M12 3l2 6 6 2-6 2-2 6-2-6-6-2 6-2z", "M19 3v3M17.5 4.5h3"],
  discord: ["M4 5.5A1.5 1.5 0 0 1 5.5 4h13A1.5 1.5 0 0 1 20 5.5v9a1.5 1.5 0 0 1-1.5 1.5H10l-5 4v-4.2A1.5 1.5 0 0 1 4 14.5z", "M9 10h.01M15 10h.01"],
  code: ["M8 7l-5 5 5 5M16 7l5 5-5 5", "M14 4l-4 16"],
  info: ["M12 21a9 9 0 1 0 0-18 9 9 0 0 0 0 18z", "M12 11v6M12 7.5h.01"],
  search: ["M11 18a7 7 0 1 0 0-14 7 7 0 0 0 0 14z", "M20 20l-4-4"],
  monitor: ["M3 4.5h18v11.5H3z", "M8 20h8M12 16v4"],
  database: ["M12 8c4.4 0 8-1.3 8-3s-3.6-3-8-3-8 1.3-8 3 3.6 3 8 3z", "M4 5v14c0 1.7 3.6 3 8 3s8-1.3 8-3V5", "M4 12c0 1.7 3.6 3 8 3s8-1.3 8-3"],
  reset: ["M4 12a8 8 0 1 0 2.4-5.7", "M4 4v5h5"],
  image: ["M3 5h18v14H3z", "M3 16l5-5 4 4 3-3 6 6", "M15.5 9h.01"],
  log: ["M6 3h9l3 3v15H6z", "M15 3v3h3", "M9 10h6M9 14h6M9 18h4"],
  archive: ["M3 4h18v4H3z", "M5 8v12h14V8", "M10 12h4"],
  minimize: ["M5 12h14"],
  maximize: ["M5 5h14v14H5z"],
  close: ["M6 6l12 12M18 6L6 18"],
  music: ["M9 18V5l11-2v13", "M9 18a3 3 0 1 1-6 0 3 3 0 0 1 6 0z", "M20 16a3 3 0 1 1-6 0 3 3 0 0 1 6 0z"],
  pause: ["M8 5v14M16 5v14"],
  next: ["M6 5l10 7-10 7z", "M18 5v14"],
  prev: ["M18 5L8 12l10 7z", "M6 5v14"],
  shuffle: ["M3 6h4l10 12h4M3 18h4l3-3.6M14 9.6L17 6h4", "M18 3l3 3-3 3M18 15l3 3-3 3"],
  repeat: ["M4 11V8a2 2 0 0 1 2-2h13M16 3l3 3-3 3", "M20 13v3a2 2 0 0 1-2 2H5M8 21l-3-3 3-3"],
  volume: ["M4 9h4l5-4v14l-5-4H4z", "M16 9a4 4 0 0 1 0 6M18.5 6.5a7.5 7.5 0 0 1 0 11"],
  mute: ["M4 9h4l5-4v14l-5-4H4z", "M16 9.5l5 5M21 9.5l-5 5"],
  list: ["M8 6h13M8 12h13M8 18h13", "M3.5 6h.01M3.5 12h.01M3.5 18h.01"],
  collapse: ["M15 6l-6 6 6 6"],
  expand: ["M9 6l6 6-6 6"],
  heart: ["M12 20s-7-4.4-9-9c-1.2-3 1-6 4-6 2 0 3.5 1 5 3 1.5-2 3-3 5-3 3 0 5.2 3 4 6-2 4.6-9 9-9 9z"],
  star: ["M12 3l2.7 5.6 6.1.9-4.4 4.3 1 6.1L12 17l-5.4 2.9 1-6.1-4.4-4.3 6.1-.9z"],
  vote: ["M4 11h4v9H4z", "M8 11l4-7c1.5 0 2.5 1 2.2 2.6L13.5 10H19a2 2 0 0 1 2 2.3l-1.2 6a2 2 0 0 1-2 1.7H8"],
};

export function Icon({ name, style }: { name: string; style?: JSX.CSSProperties }) {
  const paths = ICON_PATHS[name] ?? [];
  return (
    <svg class={name === "mods" ? "i i-fill" : "i"} viewBox="0 0 24 24" width="24" height="24" aria-hidden="true" style={style}>
      {paths.map((d) => (
        <path key={d} d={d} />
      ))}
    </svg>
  );
}
