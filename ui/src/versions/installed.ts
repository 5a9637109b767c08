import type { InstalledVersion, Loader } from "../bridge";
import { askAgain, useCommandQuery } from "../shell/command_query";

export const LOADERS: readonly Loader[] = ["Vanilla", "Fabric", "Quilt", "NeoForge", "Forge", "OptiFine"];

// The installed entry of a combination: for Vanilla any entry of the version, else the one with
// exactly this loader version.
export function findInstalled(
  installed: readonly InstalledVersion[],
  mc: string,
  loader: Loader,
  loaderVersion: string | null,
): InstalledVersion | undefined {
  return installed.find(
    (entry) => entry.mc === mc && entry.loader === loader && (loader === "Vanilla" || entry.loader_version === loaderVersion),
  );
}

// A loader version as shown: its first "+" as a blank.
export const shownLoaderVersion = (version: string) => version.replace("+", " ");

// The installed combinations, held between pages for every screen that shows them; the shell
// marks them outdated whenever a job of the core ends.
export const useInstalledVersions = (enabled = true) => useCommandQuery("list_installed_versions", {}, { enabled });

// Reads the installed combinations again now (after an install this screen ran itself).
export const readInstalledAgain = () => askAgain("list_installed_versions");

// A loader's versions for a game version change seldom: asked again after two minutes.
const LOADER_VERSIONS_STALE_MS = 120_000;

export const useLoaderVersions = (minecraftVersion: string, loader: Loader, enabled: boolean) =>
  useCommandQuery("list_loader_versions", { minecraftVersion, loader }, { enabled, staleTime: LOADER_VERSIONS_STALE_MS });
