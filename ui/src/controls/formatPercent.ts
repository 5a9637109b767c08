import { formatLocale } from "../texts/translate";

// A share of 100 in the display language's own way of writing a percentage ("45 %", "%45",
// "45%"), to the nearest whole number. Every percentage the interface shows goes through here.
export function percentText(percent: number): string {
  return new Intl.NumberFormat(formatLocale(), { style: "percent", maximumFractionDigits: 0 }).format(percent / 100);
}

// The share done of a job that is still running, as the whole number that both its text and its
// bar show. It is counted down to the whole number and stops at 99: a job whose last step has
// counted all its files, or is a fraction short of it, still has work left, and "100 %" (or a
// full bar) would tell the player it was over.
export function runningPercent(percent: number): number {
  return Math.min(99, Math.max(0, Math.floor(percent)));
}

export function runningPercentText(percent: number): string {
  return percentText(runningPercent(percent));
}
