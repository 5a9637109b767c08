// The memory slider's bounds and the settings search.

export const MEMORY_MIN_MB = 1024;
export const MEMORY_STEP_MB = 512;

// The slider's end: the system memory less 1 GiB, in whole steps, kept within 2 and 32 GiB;
// 15 GiB while the system memory is unknown.
export function memorySliderMax(totalMb: number | null): number {
  const total = totalMb ?? 16384;
  return Math.max(2048, Math.min(32768, Math.floor((total - 1024) / MEMORY_STEP_MB) * MEMORY_STEP_MB));
}

// More than three quarters of the system's memory for the game slows the system down.
export const memoryWarning = (valueMb: number, totalMb: number | null) => totalMb !== null && valueMb > totalMb * 0.75;

export interface SearchableRow {
  id: string;
  category: string;
  title: string;
  description: string;
}

// The rows a search text (trimmed, in the display locale's case) finds in every category, or the
// chosen category's rows without one. Titles and descriptions are compared as shown.
export function rowsShown<T extends SearchableRow>(
  rows: readonly T[],
  category: string,
  search: string,
  shown: (text: string) => string,
  locale: string,
): T[] {
  const needle = search.trim().toLocaleLowerCase(locale);
  if (needle === "") return rows.filter((row) => row.category === category);
  return rows.filter((row) => `${shown(row.title)} ${shown(row.description)}`.toLocaleLowerCase(locale).includes(needle));
}
