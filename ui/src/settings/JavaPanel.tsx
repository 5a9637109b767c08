import type { Run } from "../shell/page_types";
import type { AppState } from "../shell/types";
import { translateNative } from "../texts/native_texts";
import { translate } from "../texts/translate";

const TEMURIN_RELEASES = "https://adoptium.net/temurin/releases/";

// The Java state of the chosen version, with the checks and the download.
export function JavaPanel({ s, run, embedded = false }: { s: AppState; run: Run; embedded?: boolean }) {
  const blocked = s.busy || s.load_failed || !s.selected_version;
  const java = s.java_status;
  const line =
    java?.kind === "missing"
      ? translateNative(java.reason)
      : java?.kind === "ready"
        ? translate("Java {major} hazır", { major: java.major })
        : translate("Seçilen sürümün Java uyumluluğunu kontrol edin.");
  return (
    <div class={embedded ? "java-embedded" : "glass java-panel"}>
      {!embedded && <h2>{translate("Java yönetimi")}</h2>}
      <p class="lbl">{line}</p>
      <div class="actions">
        <button type="button" class="btn" disabled={blocked} onClick={() => run("check_java", {})}>
          {translate("Java kontrol et")}
        </button>
        <button type="button" class="btn" disabled={blocked} onClick={() => run("install_java", {})}>
          {translate("ZenvarLauncher ile Java indir")}
        </button>
        <button type="button" class="btn" onClick={() => run("open_external", { url: TEMURIN_RELEASES })}>
          {translate("Resmî Java indirme sayfası")}
        </button>
      </div>
    </div>
  );
}
