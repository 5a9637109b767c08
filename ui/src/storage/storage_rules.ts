import type { StorageUsage } from "../bridge";
import { markText } from "../texts/translate";

export const STORAGE_CATEGORIES: Record<string, { label: string; colour: string }> = {
  profiles: { label: markText("Profiller"), colour: "#b388ff" },
  assets: { label: markText("Oyun varlıkları"), colour: "#3ddc84" },
  libraries: { label: markText("Kütüphaneler"), colour: "#4cc9f0" },
  versions: { label: markText("Sürümler"), colour: "#2ee6c5" },
  java: { label: markText("Java"), colour: "#ffb454" },
  backups: { label: markText("Yedekler"), colour: "#fa5265" },
  other: { label: markText("Diğer"), colour: "#8a93a6" },
};

// The profile's folders the page opens, in order; "profile" is sized by the whole profile and
// the backups are not sized.
export const PROFILE_FOLDERS = [
  { target: "profile", label: markText("Oyun klasörü"), icon: "folder" },
  { target: "saves", label: markText("Dünyalar"), icon: "globe" },
  { target: "mods", label: markText("Modlar"), icon: "mods" },
  { target: "resourcepacks", label: markText("Kaynak paketleri"), icon: "palette" },
  { target: "shaderpacks", label: markText("Shader paketleri"), icon: "sparkle" },
  { target: "screenshots", label: markText("Ekran görüntüleri"), icon: "image" },
  { target: "logs", label: markText("Günlükler"), icon: "log" },
  { target: "config", label: markText("Yapılandırma"), icon: "settings" },
  { target: "schematics", label: markText("Şemalar"), icon: "versions" },
  { target: "backups", label: markText("Yedekler"), icon: "archive" },
] as const;

export const REPORT_UNREADABLE = markText("Disk kullanımı okunamadı");

// A report must carry both lists to be shown.
export function isDiskReport(value: unknown): value is StorageUsage {
  const report = value as Partial<StorageUsage> | null;
  return typeof report === "object" && report !== null && Array.isArray(report.categories) && Array.isArray(report.profiles);
}

// The size of one of the profile's folders, or null when the report has none for it.
export function folderSize(profile: StorageUsage["profiles"][number] | undefined, target: string): number | null {
  if (!profile || target === "backups") return null;
  if (target === "profile") return profile.bytes;
  return profile.folders.find((folder) => folder.key === target)?.bytes ?? null;
}

// A share of a whole, in percent, never dividing by zero.
export const share = (part: number, whole: number) => (part / Math.max(1, whole)) * 100;
