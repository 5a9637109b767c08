import { appWindow } from "../bridge";
import { translateNative } from "../texts/native_texts";
import { translate } from "../texts/translate";
import { TitleBar } from "./TitleBar";
import type { LockRefusal as Refusal } from "./types";

// The launcher could not take its data folder's lock, so it can do nothing: it says why in the
// player's language (the core's status text) and shows nothing that would only fail. Another
// launcher's window holding the folder is closed by closing this one, which it offers; a folder
// on a file system without file locks is mended outside the launcher, as the text says.
export function LockRefusal({ refusal, status, desktop }: { refusal: Refusal; status: string; desktop: boolean }) {
  const otherWindow = refusal === "other_window";
  const page = (
    <main class="lock-refusal" role="alert" aria-labelledby="lock-refusal-title" data-refusal={refusal}>
      <svg class="lock-refusal-mark" viewBox="0 0 24 24" aria-hidden="true">
        {otherWindow ? (
          <>
            <rect x="3" y="4" width="13" height="10" rx="2" />
            <rect x="8" y="10" width="13" height="10" rx="2" />
          </>
        ) : (
          <>
            <path d="M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z" />
            <path d="M9.5 11.5l5 5m0-5l-5 5" />
          </>
        )}
      </svg>
      <h1 id="lock-refusal-title">{translate(otherWindow ? "ZenvarLauncher zaten açık" : "Veri klasörü kullanılamıyor")}</h1>
      <p>{translateNative(status)}</p>
      {desktop && otherWindow && (
        <button type="button" class="btn primary" onClick={() => appWindow.close().catch(() => undefined)}>
          {translate("Bu pencereyi kapat")}
        </button>
      )}
    </main>
  );
  if (!desktop) return <div class="browser-shell">{page}</div>;
  return (
    <div class="desktop-shell">
      <TitleBar clientMode={false} music={false} onFailure={() => undefined} />
      <div class="prototype-viewport">{page}</div>
    </div>
  );
}
