import type { ComponentChildren } from "preact";

// The discover screen's styles are drawn by other screens too (its chips, its descriptions, the
// versions' toolbar): they stay in the style sheet every screen has from the start, where they
// always stood.
import "../discover/discover.css";
import { ClientHome } from "../client/ClientHome";
import { HomePage } from "../home/HomePage";
import { lazyScreen } from "./lazy_screen";
import type { PageKey, ShellPage } from "./page_types";

// The two layouts' Home screens, drawn first, come with the page's script; every other screen is
// a part of its own.
const AccountsScreen = lazyScreen(() => import("../accounts/AccountsScreen").then((module) => module.AccountsScreen));
const ActivityPage = lazyScreen(() => import("../activity/ActivityPage").then((module) => module.ActivityPage));
const ClientAccounts = lazyScreen(() => import("../client/ClientAccounts").then((module) => module.ClientAccounts));
const ClientEditions = lazyScreen(() => import("../client/ClientEditions").then((module) => module.ClientEditions));
const ClientModules = lazyScreen(() => import("../client/ClientModules").then((module) => module.ClientModules));
const ClientServers = lazyScreen(() => import("../client/ClientServers").then((module) => module.ClientServers));
const DiscoverScreen = lazyScreen(() => import("../discover/DiscoverScreen").then((module) => module.DiscoverScreen));
const ProfilesScreen = lazyScreen(() => import("../profiles/ProfilesScreen").then((module) => module.ProfilesScreen));
const SettingsScreen = lazyScreen(() => import("../settings/SettingsScreen").then((module) => module.SettingsScreen));
const GameFilesScreen = lazyScreen(() => import("../storage/GameFilesScreen").then((module) => module.GameFilesScreen));
const VersionsScreen = lazyScreen(() => import("../versions/VersionsScreen").then((module) => module.VersionsScreen));

type PageScreen = (shell: ShellPage) => ComponentChildren;

// The route table: the screens of each layout by page key. A page without a screen here is not
// offered in the navigation; each screen joins by adding its entry. No screen imports this table;
// the shapes they share are in ./page_types.ts.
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
