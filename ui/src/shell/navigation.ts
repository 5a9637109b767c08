import { markText } from "../texts/translate";
import type { NavEntry, PageKey } from "./page_types";

// The title and subtitle the top bars show for each page.
export const PAGE_TITLES: Record<PageKey, { title: string; subtitle: string }> = {
  home: { title: markText("Ana sayfa"), subtitle: markText("Minecraft, sana ait bir alanda.") },
  mods: { title: markText("Keşfet"), subtitle: markText("Modrinth ve CurseForge içeriklerini keşfet, tek tıkla kur.") },
  versions: { title: markText("Sürümler"), subtitle: markText("Bir sürüm ailesi seç, kendi maceranı oluştur.") },
  profiles: { title: markText("Oyun profilleri"), subtitle: markText("Her dünyaya ayrı bir başlangıç.") },
  account: { title: markText("Hesapların"), subtitle: markText("Oyuncunu seç, macerana devam et.") },
  folder: { title: markText("Oyun dosyaları"), subtitle: markText("Dünyaların, paketlerin ve ayarların bir arada.") },
  activity: { title: markText("İşlem geçmişi"), subtitle: markText("Bu oturumda olan biten her şey.") },
  settings: { title: markText("Launcher ayarları"), subtitle: markText("Deneyimini sana göre düzenle.") },
  modules: { title: markText("Modüller"), subtitle: markText("ZClient'ın oyun içi modülleri.") },
  servers: { title: markText("Sunucular"), subtitle: markText("Bir sunucu seç, ZClient ile doğrudan bağlan.") },
  editions: { title: markText("ZClient sürümleri"), subtitle: markText("ZClient'ı oynamak istediğin Minecraft sürümüyle kur.") },
};

export const MAIN_PAGES: readonly NavEntry[] = [
  { key: "home", label: markText("Ana sayfa"), icon: "home" },
  { key: "versions", label: markText("Sürümler"), icon: "versions" },
  { key: "mods", label: markText("Keşfet"), icon: "mods" },
  { key: "profiles", label: markText("Profiller"), icon: "profiles" },
  { key: "account", label: markText("Hesaplar"), icon: "account" },
  { key: "folder", label: markText("Oyun dosyaları"), icon: "folder" },
];

export const UTILITY_PAGES: readonly NavEntry[] = [
  { key: "activity", label: markText("İşlem geçmişi"), icon: "activity" },
  { key: "settings", label: markText("Ayarlar"), icon: "settings" },
];

export const CLIENT_MAIN_PAGES: readonly NavEntry[] = [
  { key: "home", label: markText("Oyna"), icon: "play" },
  { key: "servers", label: markText("Sunucular"), icon: "server" },
  { key: "editions", label: markText("Sürümler"), icon: "layers" },
  { key: "modules", label: markText("Modüller"), icon: "modules" },
  { key: "account", label: markText("Hesaplar"), icon: "account" },
];

const LAUNCHER_ONLY: readonly PageKey[] = ["profiles", "versions", "mods", "folder"];
const CLIENT_ONLY: readonly PageKey[] = ["modules", "servers", "editions"];

// A page the layout does not have falls back to home.
export function pageInMode(page: PageKey, clientMode: boolean): PageKey {
  return (clientMode ? LAUNCHER_ONLY : CLIENT_ONLY).includes(page) ? "home" : page;
}

// The page container starts afresh when this key changes: with the page, and for the pages that
// show one profile's things also with the selected profile.
export function pageContainerKey(page: PageKey, selectedProfile: string | null): string {
  return page === "versions" || page === "home" || page === "mods" ? page : `${page}-${selectedProfile ?? ""}`;
}
