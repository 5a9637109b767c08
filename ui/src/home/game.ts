import type { HomeMode } from "../shell/page_types";
import type { AppState, Profile } from "../shell/types";

// The game the launcher treats as chosen: the Quick profile in quick mode, the selected custom
// profile in profile mode.
export function currentGame(state: AppState, mode: HomeMode): Profile | null {
  if (mode === "quick") return state.quick_profile;
  return state.profiles.find((profile) => profile.id === state.selected_profile) ?? null;
}

// "Vanilla", or the loader's name with its version (the version's first "+" read as a blank).
export function loaderLabel(profile: Profile | null): string {
  if (!profile || !profile.loader || profile.loader === "Vanilla") return "Vanilla";
  return profile.loader_version ? `${profile.loader} ${profile.loader_version.replace("+", " ")}` : profile.loader;
}
