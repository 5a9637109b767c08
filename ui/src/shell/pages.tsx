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
import type { PageKey, ShellPage } from "./page_types";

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
