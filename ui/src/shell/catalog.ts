import { invoke } from "../bridge";
import type { CatalogVersion } from "./types";

// The version catalog, kept in memory and copied to local storage so that the version screens
// have a list to show before the native side answers.

const storageKey = "zenvar-version-catalog";
export const catalogWindowEvent = "zenvar-catalog";

let catalog: CatalogVersion[] = [];
// The stored form of `catalog`, to see whether an answer changed anything.
let catalogText = "";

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

// Keeps a new list; an answer equal to the list held changes nothing, so that the screens showing
// the catalog are not drawn again for it.
export function storeCatalog(versions: CatalogVersion[]): void {
  const text = JSON.stringify(versions);
  if (text === catalogText) return;
  catalog = versions;
  catalogText = text;
  try {
    localStorage.setItem(storageKey, text);
  } catch {
    // The list in memory serves until the next start.
  }
  window.dispatchEvent(new Event(catalogWindowEvent));
}

export async function refreshCatalog(): Promise<CatalogVersion[]> {
  storeCatalog(await invoke("list_version_catalog"));
  return catalog;
}
