import { appWindow } from "../bridge";
import { translateNative } from "../texts/native_texts";
import { translate } from "../texts/translate";
import { TitleBar } from "./TitleBar";

// Another launcher's window holds the data folder, so this launcher can do nothing: it says so in
// the player's language and offers to close itself, and shows nothing that would only fail.
export function LockRefusal({ status, desktop }: { status: string; desktop: boolean }) {
  const refusal = (
    <main class="lock-refusal" role="alert" aria-labelledby="lock-refusal-title">
      <svg class="lock-refusal-mark" viewBox="0 0 24 24" aria-hidden="true">
        <rect x="3" y="4" width="13" height="10" rx="2" />
        <rect x="8" y="10" width="13" height="10" rx="2" />
      </svg>
      <h1 id="lock-refusal-title">{translate("ZenvarLauncher zaten açık")}</h1>
      <p>{translateNative(status)}</p>
      {desktop && (
        <button type="button" class="btn primary" onClick={() => appWindow.close().catch(() => undefined)}>
          {translate("Bu pencereyi kapat")}
        </button>
      )}
    </main>
  );
  if (!desktop) return <div class="browser-shell">{refusal}</div>;
  return (
    <div class="desktop-shell">
      <TitleBar clientMode={false} music={false} onFailure={() => undefined} />
      <div class="prototype-viewport">{refusal}</div>
    </div>
  );
}
