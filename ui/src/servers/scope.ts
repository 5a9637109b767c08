import type { Scope } from "./types";

const SCOPE_KEY = "zenvar-server-scope";

// The region the panel showed last; home when nothing readable is stored.
export function storedScope(): Scope {
  try {
    return localStorage.getItem(SCOPE_KEY) || "home";
  } catch {
    return "home";
  }
}

export function storeScope(scope: Scope): void {
  try {
    localStorage.setItem(SCOPE_KEY, scope);
  } catch {
    // A storage that refuses only forgets the region.
  }
}
