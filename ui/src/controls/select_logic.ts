// The drop-down list's arithmetic, apart from its rendering: where the list opens, which options
// a search leaves, and how the highlight moves.

export interface Rect {
  top: number;
  bottom: number;
  left: number;
  width: number;
}

export interface Placement {
  top: number;
  left: number;
  width: number;
  maxHeight: number;
}

// Below the button when there is room for the list (or for 220 pixels of it), else above it;
// never closer than 8 pixels to the window's edges.
export function listPlacement(button: Rect, viewportWidth: number, viewportHeight: number): Placement {
  const maxHeight = Math.min(360, Math.max(180, viewportHeight - 32));
  const width = Math.min(viewportWidth - 24, Math.max(button.width, 240));
  const roomBelow = viewportHeight - button.bottom - 12;
  const roomAbove = button.top - 12;
  const top =
    roomBelow >= Math.min(maxHeight, 220)
      ? button.bottom + 6
      : Math.max(8, button.top - Math.min(maxHeight, roomAbove) - 6);
  const left = Math.max(8, Math.min(button.left, viewportWidth - width - 8));
  return { top, left, width, maxHeight: Math.min(maxHeight, Math.max(roomBelow, roomAbove)) };
}

// The options whose label holds the search text, both lower-cased by the Turkish rules.
export function filterByLabel<T extends { label: string }>(options: readonly T[], search: string): T[] {
  const wanted = search.toLocaleLowerCase("tr");
  return options.filter((option) => option.label.toLocaleLowerCase("tr").includes(wanted));
}

// The next enabled option from the given one in the given direction, wrapping around; the
// given one when a whole pass finds none.
export function moveHighlight(options: readonly { disabled: boolean }[], from: number, step: 1 | -1): number {
  const count = options.length;
  for (let moved = 1; moved <= count; moved += 1) {
    const candidate = (((from + step * moved) % count) + count) % count;
    if (!options[candidate].disabled) return candidate;
  }
  return from;
}
