import type { AppState, Profile } from "../shell/types";
import { translate } from "../texts/translate";

// The game a server is joined with: the Quick profile, else the selected profile.
export function joinProfile(s: AppState): Profile | null {
  return s.quick_profile ?? s.profiles.find((profile) => profile.id === s.selected_profile) ?? null;
}

// Whether a server can be joined now, and the join buttons' tooltip.
export function joinAbility(s: AppState): { possible: boolean; tooltip: string } {
  const profile = joinProfile(s);
  const account = s.accounts.some((candidate) => candidate.id === s.selected_account);
  const tooltip = !account
    ? translate("Önce bir hesap ekle.")
    : !profile
      ? translate("Önce bir sürüm veya profil seç.")
      : translate("Seçili oyunla ({version}) katıl", { version: profile.version });
  return { possible: !s.busy && !s.running && !s.load_failed && profile !== null && account, tooltip };
}
