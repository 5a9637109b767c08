import type { ComponentChildren } from "preact";

import { AccountsScreen } from "../accounts/AccountsScreen";
import { ActivityPage } from "../activity/ActivityPage";
import { ClientAccounts } from "../client/ClientAccounts";
import { ClientEditions } from "../client/ClientEditions";
import { ClientHome } from "../client/ClientHome";
import { ClientModules } from "../client/ClientModules";
import { ClientServers } from "../client/ClientServers";
import { DiscoverScreen } from "../discover/DiscoverScreen";
import { HomePage } from "../home/HomePage";
import { ProfilesScreen } from "../profiles/ProfilesScreen";
import { SettingsScreen } from "../settings/SettingsScreen";
import { GameFilesScreen } from "../storage/GameFilesScreen";
import { VersionsScreen } from "../versions/VersionsScreen";
import { markText } from "../texts/translate";
import type { AppState, NewsArticle, Run } from "./types";

export type PageKey = "home" | "versions" | "mods" | "profiles" | "account" | "folder" | "activity" | "settings" | "modules" | "servers" | "editions";
export type HomeMode = "quick" | "profile";

export type { Run };

// What the shell hands to a page: the state and its commands, and the shell's own records.
export interface ShellPage {
  s: AppState;
  run: Run;
  go: (page: PageKey) => void;
  notice: (text: string) => void;
  log: readonly string[];
  news: readonly NewsArticle[];
  progress: number | null;
  homeMode: HomeMode;
  setHomeMode: (mode: HomeMode) => void;
  onWorking: (working: boolean) => void;
  onState: (state: AppState) => void;
  goSettings: () => void;
  create: () => void;
}

type PageScreen = (shell: ShellPage) => ComponentChildren;

// The screens of each layout by page key. A page without a screen here is not offered in the
// navigation; each screen joins by adding its entry.
export const LAUNCHER_SCREENS: Partial<Record<PageKey, PageScreen>> = {
  home: (shell) => <HomePage {...shell} />,
  versions: (shell) => <VersionsScreen {...shell} />,
  mods: (shell) => <DiscoverScreen {...shell} />,
  profiles: (shell) => <ProfilesScreen {...shell} />,
  account: (shell) => <AccountsScreen {...shell} />,
  folder: (shell) => <GameFilesScreen {...shell} />,
  activity: (shell) => <ActivityPage log={shell.log} />,
  settings: (shell) => <SettingsScreen {...shell} />,
};

export const CLIENT_SCREENS: Partial<Record<PageKey, PageScreen>> = {
  home: (shell) => <ClientHome {...shell} />,
  servers: (shell) => <ClientServers {...shell} />,
  editions: (shell) => <ClientEditions {...shell} />,
  modules: () => <ClientModules />,
  account: (shell) => <ClientAccounts {...shell} />,
  activity: (shell) => <ActivityPage log={shell.log} />,
  settings: (shell) => <SettingsScreen {...shell} />,
};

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

export interface NavEntry {
  key: PageKey;
  label: string;
  icon: string;
}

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
