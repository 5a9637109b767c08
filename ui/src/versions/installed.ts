import type { InstalledVersion, Loader, LoaderList } from "../bridge";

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

const CACHE_LIMIT = 32;
const CACHE_AGE_MS = 120_000;
const cache = new Map<string, { stored: number; answer: LoaderList }>();

// The loader versions of a game version, answered from memory when asked again within two
// minutes (unless fresh ones are wanted); every answer is stored again with its time.
export async function loaderVersions(
  fetch: () => Promise<LoaderList>,
  loader: Loader,
  mc: string,
  fresh: boolean,
  now: () => number = Date.now,
): Promise<LoaderList> {
  const key = `${loader}:${mc}`;
  const kept = cache.get(key);
  const answer = !fresh && kept && now() - kept.stored < CACHE_AGE_MS ? kept.answer : await fetch();
  cache.delete(key);
  if (cache.size >= CACHE_LIMIT) cache.delete(cache.keys().next().value as string);
  cache.set(key, { stored: now(), answer });
  return answer;
}

export function forgetLoaderVersions(): void {
  cache.clear();
}
