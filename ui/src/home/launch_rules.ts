import type { HomeMode } from "../shell/page_types";
import type { AppState } from "../shell/types";
import {
  ASSETS_PROGRESS,
  GAME_DOWNLOAD_DOWNLOADING,
  GAME_DOWNLOAD_START,
  GAME_STARTING,
  LIBRARIES_PROGRESS,
  SETTINGS_BACKED_UP,
} from "../texts/native_literals";
import { markText } from "../texts/translate";

// The launch button's source text for the state: what runs, what the launch is doing, or what
// the player has to do first.
export function launchButtonLabel(state: Pick<AppState, "running" | "busy" | "status" | "accounts" | "selected_account">): string {
  const { status } = state;
  if (state.running) return markText("OYUN ÇALIŞIYOR");
  if (state.busy) {
    if (status.startsWith(GAME_STARTING) || status === SETTINGS_BACKED_UP) return markText("BAŞLATILIYOR");
    if (
      status.startsWith(LIBRARIES_PROGRESS) ||
      status.startsWith(ASSETS_PROGRESS) ||
      (status.startsWith(GAME_DOWNLOAD_START) && status.includes(GAME_DOWNLOAD_DOWNLOADING))
    ) {
      return markText("İNDİRİLİYOR");
    }
    return markText("HAZIRLANIYOR");
  }
  return state.accounts.some((account) => account.id === state.selected_account) ? markText("OYUNA GİR") : markText("HESAP EKLE");
}

// The Home button's label: as above, except that an idle launcher with an account but no game
// asks for a version or a profile.
export function homeLaunchLabel(state: AppState, mode: HomeMode, hasGame: boolean): string {
  if (!state.busy && !state.running && state.selected_account && !hasGame) {
    return mode === "quick" ? markText("SÜRÜM SEÇ") : markText("PROFİL SEÇ");
  }
  return launchButtonLabel(state);
}

// Where a click on the Home button leads.
export function launchClick(label: string, mode: HomeMode, hasGame: boolean): "account" | "launch" | "versions" | "profiles" {
  if (label === "HESAP EKLE") return "account";
  if (hasGame) return "launch";
  return mode === "quick" ? "versions" : "profiles";
}
