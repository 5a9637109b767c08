import { invoke } from "../bridge";
import type { CatalogVersion } from "./types";

// The version catalog, kept in memory and copied to local storage so that the version screens
// have a list to show before the native side answers.

const storageKey = "zenvar-version-catalog";
export const catalogWindowEvent = "zenvar-catalog";

let catalog: CatalogVersion[] = [];

function readStoredCatalog(): CatalogVersion[] {
  try {
    const stored: unknown = JSON.parse(localStorage.getItem(storageKey) ?? "null");
    const valid =
      Array.isArray(stored) &&
      stored.every((entry) => typeof entry?.id === "string" && typeof entry?.type === "string");
    return valid ? (stored as CatalogVersion[]) : [];
  } catch {
    return [];
  }
}

export function cachedCatalog(): CatalogVersion[] {
  if (catalog.length === 0) catalog = readStoredCatalog();
  return catalog;
}

export function storeCatalog(versions: CatalogVersion[]): void {
  catalog = versions;
  try {
    localStorage.setItem(storageKey, JSON.stringify(versions));
  } catch {
    // The list in memory serves until the next start.
  }
  window.dispatchEvent(new Event(catalogWindowEvent));
}

export async function refreshCatalog(): Promise<CatalogVersion[]> {
  const versions = await invoke("list_version_catalog");
  storeCatalog(versions);
  return versions;
}
