import { formatLocale } from "../texts/translate";

// A share of 100 in the display language's own way of writing a percentage ("45 %", "%45",
// "45%"), to the nearest whole number. Every percentage the interface shows goes through here.
export function percentText(percent: number): string {
  return new Intl.NumberFormat(formatLocale(), { style: "percent", maximumFractionDigits: 0 }).format(percent / 100);
}
