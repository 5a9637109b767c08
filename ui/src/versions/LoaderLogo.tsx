import type { Loader } from "../shell/types";

// Each loader's small mark, drawn here: a tile in the loader's colour with a pixel letter.
const MARKS: Record<string, { colour: string; letter: string[] }> = {
  Vanilla: { colour: "#5daa3a", letter: ["10001", "10001", "01010", "01010", "00100"] },
  Fabric: { colour: "#c8b48a", letter: ["11111", "10000", "11110", "10000", "10000"] },
  Quilt: { colour: "#9a6ad8", letter: ["01110", "10001", "10101", "10010", "01101"] },
  NeoForge: { colour: "#e07a2a", letter: ["10001", "11001", "10101", "10011", "10001"] },
  Forge: { colour: "#4a5a7a", letter: ["11111", "10000", "11100", "10000", "10000"] },
  OptiFine: { colour: "#d03a3a", letter: ["01110", "10001", "10001", "10001", "01110"] },
};

export function LoaderLogo({ loader, size }: { loader: Loader; size: number }) {
  const mark = MARKS[loader] ?? MARKS.Vanilla;
  return (
    <svg class="loader-logo" width={size} height={size} viewBox="0 0 7 7" aria-hidden="true" shape-rendering="crispEdges">
      <rect width="7" height="7" rx="1" fill={mark.colour} />
      {mark.letter.flatMap((row, y) =>
        [...row].map((cell, x) => (cell === "1" ? <rect key={`${x}-${y}`} x={x + 1} y={y + 1} width="1" height="1" fill="#fff" /> : null)),
      )}
    </svg>
  );
}
