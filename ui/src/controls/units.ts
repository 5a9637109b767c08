import { formatLocale } from "../texts/translate";

// Sizes, amounts of memory and times in the display language: the number in its format and the
// unit in its words ("186 кБ" in Russian, "1,5 Go" in French), both from Intl. Every size and
// duration the interface shows passes through here.

type SizeUnit = "byte" | "kilobyte" | "megabyte" | "gigabyte" | "terabyte";

const SIZE_UNITS: readonly SizeUnit[] = ["byte", "kilobyte", "megabyte", "gigabyte", "terabyte"];
const MEBIBYTE = 1024 * 1024;

// A number with its unit. Bytes are a word of their own in most languages ("0 bytes",
// "5 bajtów"), so they are written out; the larger units keep their short signs.
function withUnit(value: number, unit: SizeUnit | "millisecond", digits: { fewest?: number; most: number }): string {
  return new Intl.NumberFormat(formatLocale(), {
    style: "unit",
    unit,
    unitDisplay: unit === "byte" ? "long" : "short",
    minimumFractionDigits: digits.fewest ?? 0,
    maximumFractionDigits: digits.most,
  }).format(value);
}

// A size in bytes, in the largest unit (of 1024 of the one below) that keeps the number at 1 or
// more: whole bytes and kilobytes, one decimal at most above.
export function formatBytes(bytes: number): string {
  let value = bytes;
  let unit = 0;
  while (value >= 1024 && unit < SIZE_UNITS.length - 1) {
    value /= 1024;
    unit += 1;
  }
  return withUnit(value, SIZE_UNITS[unit], { most: unit < 2 ? 0 : 1 });
}

// A size in bytes as megabytes (of 1024 × 1024 bytes), with at least `fewest` and at most `most`
// decimals: the sizes of downloads side by side, all in one unit.
export function formatMegabytes(bytes: number, fewest: number, most: number): string {
  return withUnit(bytes / MEBIBYTE, "megabyte", { fewest, most });
}

// An amount of memory given in megabytes, as gigabytes with one decimal at most.
export function formatMemoryGigabytes(megabytes: number): string {
  return withUnit(megabytes / 1024, "gigabyte", { most: 1 });
}

// An amount of memory given in megabytes, as megabytes.
export function formatMemoryMegabytes(megabytes: number): string {
  return withUnit(megabytes, "megabyte", { most: 0 });
}

// A time in whole milliseconds (a server's answer time).
export function formatMilliseconds(milliseconds: number): string {
  return withUnit(milliseconds, "millisecond", { most: 0 });
}
