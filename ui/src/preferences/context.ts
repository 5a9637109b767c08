import { createContext } from "preact";
import { useContext } from "preact/hooks";

import type { LanguageCode } from "../texts/languages";
import { DEFAULT_PREFERENCES, type Preferences, type UiMode } from "./preferences";

export interface Point {
  x: number;
  y: number;
}

// What every component may read of the preferences and do with them.
export interface PreferencesContextValue {
  prefs: Preferences;
  update: (patch: Partial<Preferences>) => void;
  open: () => void;
  preview: () => void;
  error: string;
  language: LanguageCode;
  switchUi: (target: UiMode, point?: Point) => void;
}

const nothing = () => undefined;

export const PreferencesContext = createContext<PreferencesContextValue>({
  prefs: DEFAULT_PREFERENCES,
  update: nothing,
  open: nothing,
  preview: nothing,
  error: "",
  language: "tr",
  switchUi: nothing,
});

export function usePreferences(): PreferencesContextValue {
  return useContext(PreferencesContext);
}
