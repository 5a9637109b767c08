import { formatLocale } from "../texts/translate";

const UNITS = ["B", "KB", "MB", "GB", "TB"];

// A size in bytes in the display locale: whole bytes and kilobytes, one decimal at most above.
export function formatBytes(bytes: number): string {
  let value = bytes;
  let unit = 0;
  while (value >= 1024 && unit < UNITS.length - 1) {
    value /= 1024;
    unit += 1;
  }
  const digits = unit < 2 ? 0 : 1;
  return `${new Intl.NumberFormat(formatLocale(), { maximumFractionDigits: digits }).format(value)} ${UNITS[unit]}`;
}
