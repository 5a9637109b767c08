import type { Scope } from "./types";

// Where the launcher's server panel keeps its region; the client's Servers page keeps its own.
export const SCOPE_KEY = "zenvar-server-scope";

// The region shown last under the key; home when nothing readable is stored.
export function storedScope(key: string = SCOPE_KEY): Scope {
  try {
    return localStorage.getItem(key) || "home";
  } catch {
    return "home";
  }
}

export function storeScope(scope: Scope, key: string = SCOPE_KEY): void {
  try {
    localStorage.setItem(key, scope);
  } catch {
    // A storage that refuses only forgets the region.
  }
}
