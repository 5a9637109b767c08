import type { AppState, Loader, Profile } from "../shell/types";
import { markText } from "../texts/translate";

export type ContentKindKey = "mod" | "resourcepack" | "shader" | "datapack" | "modpack";
export type PackKind = "resourcepack" | "shader" | "datapack";

export const CONTENT_KINDS: readonly { key: ContentKindKey; label: string }[] = [
  { key: "mod", label: markText("Modlar") },
  { key: "resourcepack", label: markText("Kaynak paketleri") },
  { key: "shader", label: markText("Shaderlar") },
  { key: "datapack", label: markText("Veri paketleri") },
  { key: "modpack", label: markText("Mod paketleri") },
];

// Modrinth's category slugs offered for each kind; they are shown by their texts (./categories.ts).
export const MODRINTH_CATEGORIES: Record<ContentKindKey, readonly string[]> = {
  mod: ["optimization", "adventure", "technology", "utility", "worldgen", "decoration", "library", "storage"],
  resourcepack: ["realistic", "simplistic", "vanilla-like", "decoration", "combat", "themed", "tweaks", "utility"],
  shader: ["vanilla-like", "realistic", "semi-realistic", "fantasy", "cartoon", "cursed"],
  datapack: ["adventure", "game-mechanics", "utility", "worldgen", "magic", "technology", "equipment", "mobs"],
  modpack: ["adventure", "optimization", "kitchen-sink", "lightweight", "multiplayer", "quests", "technology", "magic"],
};

export const MODRINTH_SORTS = [
  { value: "downloads", label: markText("Popülerlik") },
  { value: "follows", label: markText("Takipçi") },
  { value: "updated", label: markText("Güncelleme") },
  { value: "newest", label: markText("Yeni") },
] as const;

export const CURSEFORGE_SORTS = [
  { value: "popularity", label: markText("Popülerlik") },
  { value: "downloads", label: markText("Toplam indirme") },
  { value: "updated", label: markText("Son güncelleme") },
  { value: "newest", label: markText("Yeni çıkanlar") },
  { value: "name", label: markText("Ad") },
] as const;

const MOD_LOADERS: readonly Loader[] = ["Fabric", "Quilt", "NeoForge", "Forge"];
export const LOADER_CATEGORIES = ["fabric", "forge", "neoforge", "quilt"];

export function isModCapable(profile: Profile | null | undefined): profile is Profile {
  return Boolean(profile && MOD_LOADERS.includes(profile.loader));
}

// Profiles a user picks as targets: every profile that is not Quick.
export function customProfiles(state: AppState): Profile[] {
  return state.profiles.filter((profile) => profile.kind !== "Quick");
}

export function findProfile(state: AppState, id: string | null): Profile | null {
  if (!id) return null;
  return state.profiles.find((profile) => profile.id === id) ?? (state.quick_profile?.id === id ? state.quick_profile : null);
}

// Lower case by Turkish rules, so that "I" and "İ" find what the user means.
export function turkishLower(text: string): string {
  return text.toLocaleLowerCase("tr");
}

export function containsTurkish(text: string, query: string): boolean {
  return turkishLower(text).includes(turkishLower(query));
}

export const MODRINTH_PAGE = 12;
export const CURSEFORGE_PAGE = 15;
// CurseForge serves no result beyond its first 10,000, and the launcher asks for no page that
// starts after the 9,950th.
export const CURSEFORGE_WINDOW = 10_000;
const CURSEFORGE_LAST_INDEX = 9_950;

export interface ModrinthFilters {
  kind: ContentKindKey;
  query: string;
  sort: string;
  categories: readonly string[];
  environment: string;
  loaderFilter: boolean;
  gameVersion: string;
  offset: number;
  target: Profile | null;
}

// The loader a Modrinth mod search asks for: the target's when it can take mods, else Fabric's.
export function searchLoader(filters: Pick<ModrinthFilters, "kind" | "loaderFilter" | "target">): string | null {
  if (filters.kind !== "mod" || !filters.loaderFilter) return null;
  return isModCapable(filters.target) ? filters.target.loader.toLowerCase() : "fabric";
}

function sharedSearchFilters(filters: ModrinthFilters) {
  return {
    query: filters.query,
    loader: searchLoader(filters),
    game_version: filters.gameVersion || null,
    environment: filters.kind === "mod" && filters.environment ? filters.environment : null,
    project_type: filters.kind,
  };
}

export function modrinthSearch(filters: ModrinthFilters) {
  return {
    ...sharedSearchFilters(filters),
    sort: filters.sort,
    category: null,
    categories: [...filters.categories],
    offset: filters.offset,
    limit: MODRINTH_PAGE,
  };
}

// The one-hit search whose total is the count shown beside a category.
export function categoryCountSearch(filters: ModrinthFilters, category: string) {
  return { ...sharedSearchFilters(filters), sort: "downloads", category, offset: 0, limit: 1 };
}

export interface Pager {
  page: number;
  previous: number | null;
  next: number | null;
}

// Where "Önceki" and "Sonraki" lead from a position; null where they are disabled.
export function pager(position: number, total: number, size: number): Pager {
  return {
    page: Math.floor(position / size) + 1,
    previous: position > 0 ? Math.max(0, position - size) : null,
    next: position + size < total ? position + size : null,
  };
}

// The CurseForge pager: a next page only where the whole page lies inside the service's window.
export function curseForgePager(index: number, total: number): Pager {
  const position = pager(index, Math.min(total, CURSEFORGE_WINDOW), CURSEFORGE_PAGE);
  const next = position.next;
  return next !== null && (next > CURSEFORGE_LAST_INDEX || next + CURSEFORGE_PAGE > CURSEFORGE_WINDOW) ? { ...position, next: null } : position;
}

export function curseForgeTotal(reported: unknown): number {
  return typeof reported === "number" && Number.isFinite(reported) ? Math.min(Math.max(0, reported), CURSEFORGE_WINDOW) : 0;
}

// A profile a Modrinth mod can go to: it takes mods, and the project runs on its version.
export function profileFits(profile: Profile, projectVersions: readonly string[]): boolean {
  return isModCapable(profile) && (projectVersions.length === 0 || projectVersions.includes(profile.version));
}

export function releaseVersions(state: AppState): string[] {
  return state.versions.filter((version) => version.type === "release").map((version) => version.id);
}

// The game versions offered as chips: the chosen one, then the ten newest releases.
export function versionChips(state: AppState, chosen: string): string[] {
  return [...new Set([...(chosen ? [chosen] : []), ...releaseVersions(state).slice(0, 10)])];
}

export type ReleaseKind = "release" | "beta" | "alpha";

export function curseForgeReleaseKind(releaseType: number): ReleaseKind {
  return releaseType === 1 ? "release" : releaseType === 2 ? "beta" : "alpha";
}

// Whether a project has a version for the game version and the loader (Modrinth's loader name).
export function hasVersionFor(versions: readonly { game_versions: readonly string[]; loaders: readonly string[] }[], game: string, loader: string): boolean {
  return versions.some((version) => version.game_versions.includes(game) && version.loaders.includes(loader));
}
