// The native records the interface reads, as the core writes them.

export type Loader = "Vanilla" | "Fabric" | "Quilt" | "NeoForge" | "Forge" | "OptiFine" | "None";

export interface ProfileAppearance {
  description: string;
  icon?: string;
  background?: string;
}

export interface Profile {
  id: string;
  name: string;
  kind: "Quick" | "Custom";
  version: string;
  loader: Loader;
  loader_version?: string;
  appearance: ProfileAppearance;
}

export interface Account {
  id: string;
  name: string;
  uuid: string;
  kind: "Local" | "Microsoft";
}

export interface Settings {
  microsoft_client_id: string;
  discord_client_id: string;
  java_path: string;
  memory_mb: number;
}

export interface ManifestVersion {
  id: string;
  url: string;
  sha1: string;
  type: string;
}

export type JavaStatus = { kind: "ready"; major: number; path: string } | { kind: "missing"; major: number; reason: string };

export interface AppState {
  quick_profile: Profile | null;
  accounts: Account[];
  profiles: Profile[];
  selected_account: string | null;
  selected_profile: string | null;
  settings: Settings;
  versions: ManifestVersion[];
  selected_version: string | null;
  status: string;
  busy: boolean;
  running: boolean;
  game_ready: boolean;
  load_failed: boolean;
  java_status: JavaStatus | null;
  news_loading: boolean;
  news_error: boolean;
}

export interface NewsArticle {
  title: string;
  date: string;
  url: string;
  image?: string;
}

export interface StateReply {
  state: AppState;
  news: NewsArticle[] | null;
}

export type EventResult = { Ok: unknown } | { Err: string };

export interface CoreEventMessage {
  sequence: number;
  event: { kind: string; result: EventResult | string | null };
  progress?: { current: number; total: number };
}

export interface CatalogVersion {
  id: string;
  url: string;
  sha1: string;
  type: string;
  releaseTime?: string;
  installed: boolean;
}

export interface CatalogEvent {
  versions: CatalogVersion[];
  warning: string | null;
}

export const stateEvent = "zenvarlauncher://state";
export const catalogEvent = "zenvarlauncher://catalog";
export const coreEvent = "zenvarlauncher://core-event";
