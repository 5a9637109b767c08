import { ICON_PATHS } from "../controls/Icon";

// The client mode's own line icons, drawn on a 24 × 24 grid with round caps and joins; the
// launcher's icons (controls/Icon.tsx) serve for the rest, some of them under the client's names.
const CLIENT_ICONS: Readonly<Record<string, readonly string[]>> = {
  modules: ["M4 4h7v7H4z", "M13 4h7v7h-7z", "M4 13h7v7H4z", "M16.5 13v7M13 16.5h7"],
  swap: ["M4 8h14l-3.5-3.5", "M20 16H6l3.5 3.5"],
  gauge: ["M4 17a8 8 0 1 1 16 0", "M12 17l4-6", "M12 17h.01"],
  mouse: ["M7 9a5 5 0 0 1 10 0v6a5 5 0 0 1-10 0z", "M12 4v5", "M7 10h10"],
  keyboard: ["M3 7h18v10H3z", "M6.5 10h.01M9.5 10h.01M12.5 10h.01M15.5 10h.01M18 10h.01", "M8 14h8"],
  shield: ["M12 3l8 3v6c0 4.8-3.4 8-8 9-4.6-1-8-4.2-8-9V6z"],
  flask: ["M9.5 3h5", "M10 3v6l-5 9a2 2 0 0 0 1.8 3h10.4a2 2 0 0 0 1.8-3l-5-9V3", "M7.5 15h9"],
  pin: ["M12 21s-6.5-6-6.5-11a6.5 6.5 0 0 1 13 0c0 5-6.5 11-6.5 11z", "M12 12.5a2.5 2.5 0 1 0 0-5 2.5 2.5 0 0 0 0 5z"],
  compass: ["M12 21a9 9 0 1 0 0-18 9 9 0 0 0 0 18z", "M15.5 8.5l-2 5-5 2 2-5z"],
  clock: ["M12 21a9 9 0 1 0 0-18 9 9 0 0 0 0 18z", "M12 7v5l3.5 2"],
  wifi: ["M2.5 9a14 14 0 0 1 19 0", "M5.5 12.5a9.5 9.5 0 0 1 13 0", "M8.5 16a5 5 0 0 1 7 0", "M12 19.5h.01"],
  list: ["M8 6h12M8 12h12M8 18h12", "M4 6h.01M4 12h.01M4 18h.01"],
  bolt: ["M13 2.5L4.5 13.5H12l-1 8 8.5-11H12z"],
  eyeOff: ["M3 3l18 18", "M10.6 5.1A10 10 0 0 1 12 5c5 0 9 4.5 10 7-.4 1-1.3 2.4-2.6 3.7", "M6.3 6.4C4.2 7.8 2.7 9.9 2 12c1 2.5 5 7 10 7 1.8 0 3.4-.6 4.8-1.4", "M9.9 10a3 3 0 0 0 4.2 4.2"],
  sun: ["M12 16a4 4 0 1 0 0-8 4 4 0 0 0 0 8z", "M12 2.5v2M12 19.5v2M2.5 12h2M19.5 12h2M5.3 5.3l1.4 1.4M17.3 17.3l1.4 1.4M5.3 18.7l1.4-1.4M17.3 6.7l1.4-1.4"],
  run: ["M14 5.5a1.8 1.8 0 1 0 0-3.6 1.8 1.8 0 0 0 0 3.6z", "M6 12l3-4h5l-2 5 3 3v5", "M12 13l-3 4H5", "M14 8l3 3h3"],
  sword: ["M20 4l-9.5 9.5", "M20 4v4.5L11.5 17", "M20 4h-4.5L7 12.5", "M6 14l4 4", "M8 16l-4 4"],
  drop: ["M12 3s6.5 7 6.5 11.5a6.5 6.5 0 0 1-13 0C5.5 10 12 3 12 3z"],
  cube: ["M12 2.5l8.5 4.8v9.4L12 21.5l-8.5-4.8V7.3z", "M3.5 7.3L12 12l8.5-4.7", "M12 12v9.5"],
  ruler: ["M3 16.5L16.5 3 21 7.5 7.5 21z", "M7 12.5l2 2M10 9.5l2 2M13 6.5l2 2"],
  chart: ["M4 20V4", "M4 20h16", "M8 16v-4M12 16V8M16 16v-6"],
  target: ["M12 21a9 9 0 1 0 0-18 9 9 0 0 0 0 18z", "M12 16a4 4 0 1 0 0-8 4 4 0 0 0 0 8z", "M12 12h.01"],
  zoom: ["M11 18a7 7 0 1 0 0-14 7 7 0 0 0 0 14z", "M20 20l-4-4", "M11 8v6M8 11h6"],
  eye: ["M2 12c1-2.5 5-7 10-7s9 4.5 10 7c-1 2.5-5 7-10 7S3 14.5 2 12z", "M12 15a3 3 0 1 0 0-6 3 3 0 0 0 0 6z"],
  flag: ["M5 21V4", "M5 4h12l-2.5 4L17 12H5"],
  camera: ["M3 8h4l2-3h6l2 3h4v11H3z", "M12 17a3.5 3.5 0 1 0 0-7 3.5 3.5 0 0 0 0 7z"],
  rewind: ["M11 6L4 12l7 6z", "M20 6l-7 6 7 6z"],
  blur: ["M12 3s6.5 7 6.5 11.5a6.5 6.5 0 0 1-13 0C5.5 10 12 3 12 3z", "M9 14h.01M12 17h.01M15 14h.01M12 11h.01"],
  chat: ["M4 5.5A1.5 1.5 0 0 1 5.5 4h13A1.5 1.5 0 0 1 20 5.5v9a1.5 1.5 0 0 1-1.5 1.5H10l-5 4v-4.2A1.5 1.5 0 0 1 4 14.5z"],
  shirt: ["M8 3l-5 3 2 4 3-1v12h8V9l3 1 2-4-5-3", "M8 3a4 4 0 0 0 8 0"],
  smile: ["M12 21a9 9 0 1 0 0-18 9 9 0 0 0 0 18z", "M8 14a5 5 0 0 0 8 0", "M9 9.5h.01M15 9.5h.01"],
  tag: ["M3 12V4h8l10 10-8 8z", "M7.5 8.5h.01"],
  windows: ["M3 5.5l8-1.2v7.2H3z", "M13 4l8-1.2v8.7h-8z", "M3 13.5h8v7.2l-8-1.2z", "M13 13.5h8v8.7L13 21z"],
  chevron: ["M6 9l6 6 6-6"],
  news: ["M4 5h13v14H6a2 2 0 0 1-2-2z", "M17 9h3v8a2 2 0 0 1-2 2", "M7.5 9h6M7.5 12.5h6M7.5 16h4"],
  server: ["M4 4h16v6H4z", "M4 14h16v6H4z", "M7.5 7h.01M7.5 17h.01", "M11 7h6M11 17h6"],
  check: ["M5 12.5l4.5 4.5L19 7.5"],
  download: ["M12 3v12", "M7 10.5l5 5 5-5", "M4 20h16"],
  external: ["M14 4h6v6", "M20 4l-9 9", "M18 14v6H4V6h6"],
  copy: ["M9 9h11v11H9z", "M5 15H4V4h11v1"],
};

const LAUNCHER_NAMES: Readonly<Record<string, string>> = { layers: "versions", users: "profiles", user: "account" };

// The paths of an icon the client names; none for a name that neither interface draws.
export const clientIconPaths = (name: string): readonly string[] => CLIENT_ICONS[name] ?? ICON_PATHS[LAUNCHER_NAMES[name] ?? name] ?? [];

export function ClientIcon({ name, class: extra = "zc-i", size = 24 }: { name: string; class?: string; size?: number }) {
  return (
    <svg
      class={extra}
      viewBox="0 0 24 24"
      width={size}
      height={size}
      fill="none"
      stroke="currentColor"
      stroke-width="1.8"
      stroke-linecap="round"
      stroke-linejoin="round"
      aria-hidden="true"
    >
      {clientIconPaths(name).map((d) => (
        <path key={d} d={d} />
      ))}
    </svg>
  );
}
