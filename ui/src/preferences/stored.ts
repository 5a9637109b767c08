import { PREFERENCES_STORAGE_KEY } from "../appearance/apply";
import { DEFAULT_PREFERENCES, normalizePreferences, withStartupUi, type Preferences } from "./preferences";

// The preferences the window opens with: the local copy when it is valid, else the defaults;
// appearance.json, read next, wins over them.
export function storedPreferences(): Preferences {
  try {
    const stored = localStorage.getItem(PREFERENCES_STORAGE_KEY);
    const valid = normalizePreferences(stored === null ? null : JSON.parse(stored));
    return valid ? withStartupUi(valid) : DEFAULT_PREFERENCES;
  } catch {
    return DEFAULT_PREFERENCES;
  }
}
