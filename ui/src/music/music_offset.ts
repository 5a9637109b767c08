// Where the player was dragged to: an offset from its home corner, kept across restarts.

const OFFSET_KEY = "zenvar-music-offset";
const EDGE = 6;

export interface Offset {
  x: number;
  y: number;
}

export function storedOffset(): Offset {
  try {
    const value: unknown = JSON.parse(localStorage.getItem(OFFSET_KEY) ?? "null");
    const { x, y } = (value ?? {}) as Partial<Offset>;
    if (typeof x === "number" && typeof y === "number" && Number.isFinite(x) && Number.isFinite(y)) return { x, y };
  } catch {
    // Unreadable: the home corner.
  }
  return { x: 0, y: 0 };
}

export function storeOffset(offset: Offset | null): void {
  try {
    if (offset) localStorage.setItem(OFFSET_KEY, JSON.stringify(offset));
    else localStorage.removeItem(OFFSET_KEY);
  } catch {
    // A storage that refuses only forgets the place.
  }
}

interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

// The offset that keeps the widget (its box at offset 0 given) inside the parent, 6 pixels from
// every edge.
export function clampOffset(offset: Offset, home: Box, parent: Box): Offset {
  const clamp = (value: number, low: number, high: number) => Math.max(low, Math.min(value, Math.max(low, high)));
  return {
    x: clamp(offset.x, parent.left + EDGE - home.left, parent.right - EDGE - home.right),
    y: clamp(offset.y, parent.top + EDGE - home.top, parent.bottom - EDGE - home.bottom),
  };
}
