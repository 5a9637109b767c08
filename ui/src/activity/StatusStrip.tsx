import { runningPercentText } from "../controls/formatPercent";
import { Icon } from "../controls/Icon";
import type { JobGame } from "../shell/shell_rules";
import type { AppState } from "../shell/types";
import { MICROSOFT_STATUS } from "../texts/native_literals";
import { failureHeadline } from "../texts/native_texts";
import { translate } from "../texts/translate";

interface StatusStripProps {
  state: AppState | null;
  // The game the running job works on, when the shell knows it is not the chosen one.
  game: JobGame | null;
  progress: number | null;
  lastError: string;
  // The last error is a launch stopped for want of a Java that runs.
  needsJava?: boolean;
  onJava?: () => void;
  onCancel: () => void;
  onDetails: () => void;
  onDismissError: () => void;
}

// The install status text: the game being prepared (the job's own when known, else the chosen
// one), what the core waits for, and the progress.
export function installStatusText(state: AppState, progress: number | null, working: JobGame | null = null): string {
  const game =
    working ?? state.quick_profile ?? state.profiles.find((profile) => profile.id === state.selected_profile) ?? null;
  const parts = [
    game ? game.loader : "Minecraft",
    game?.version ?? "",
    "·",
    translate(state.status.startsWith(MICROSOFT_STATUS) ? "Giriş bekleniyor" : "Hazırlanıyor / kuruluyor"),
  ];
  if (progress !== null) parts.push(runningPercentText(progress));
  return parts.join(" ");
}

// The bottom of the main column: what the core is busy with, with a cancel button, and the
// alert of the last failed command.
export function StatusStrip({ state, game, progress, lastError, needsJava = false, onJava, onCancel, onDetails, onDismissError }: StatusStripProps) {
  const installing = state !== null && state.busy && !state.running;
  if (!installing && !lastError) return null;
  return (
    <div class="compact-status">
      {installing && (
        <div class="compact-status-install" role="status">
          <span class="compact-status-text">{installStatusText(state, progress, game)}</span>
          <button type="button" class="btn compact-status-cancel" onClick={onCancel}>
            {translate("İptal")}
          </button>
        </div>
      )}
      {lastError && (
        <div class="compact-status-error" role="alert">
          <span class="compact-status-error-text">
            {needsJava
              ? translate("Oyun başlatılmadı: çalışan bir Java gerekiyor.")
              : failureHeadline(lastError) || translate("İşlem tamamlanamadı.")}
          </span>
          {needsJava && (
            <button type="button" class="btn compact-status-java" onClick={onJava}>
              {translate("Java yönetimine git")}
            </button>
          )}
          <button type="button" class="btn compact-status-details" onClick={onDetails}>
            {translate("Ayrıntılar")}
          </button>
          <button type="button" class="compact-status-close" aria-label={translate("Kapat")} onClick={onDismissError}>
            <Icon name="close" />
          </button>
        </div>
      )}
    </div>
  );
}
