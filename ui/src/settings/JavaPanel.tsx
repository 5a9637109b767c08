import type { Run } from "../shell/page_types";
import type { JavaFailure } from "../shell/shell_rules";
import type { AppState } from "../shell/types";
import { failureHeadline, translateNative } from "../texts/native_texts";
import { translate } from "../texts/translate";

const TEMURIN_RELEASES = "https://adoptium.net/temurin/releases/";

// Why the last check or download of Java failed, in the display language.
function failureLine(failure: JavaFailure): string {
  // The library's own sentence of a failed request is in the strip's Details, not on the page.
  const error = failureHeadline(failure.text) || translate("İşlem tamamlanamadı.");
  return failure.download ? translate("Java indirilemedi: {error}", { error }) : translate("Java kontrol edilemedi: {error}", { error });
}

// The Java state of the chosen version, with the checks and the download: the Java found and
// where it is, and beside it why the last check or download failed.
export function JavaPanel({ s, run, failure = null, embedded = false }: { s: AppState; run: Run; failure?: JavaFailure | null; embedded?: boolean }) {
  const blocked = s.busy || s.load_failed || !s.selected_version;
  const java = s.java_status;
  const line =
    java?.kind === "missing"
      ? translateNative(java.reason)
      : java?.kind === "ready"
        ? translate("Java {major} hazır", { major: java.major })
        : translate("Seçilen sürümün Java uyumluluğunu kontrol edin.");
  return (
    <div class={embedded ? "java-embedded" : "glass java-panel"} id={embedded ? undefined : "java-panel"}>
      {!embedded && <h2>{translate("Java yönetimi")}</h2>}
      <p class="lbl java-state">{line}</p>
      {java?.kind === "ready" && (
        <p class="lbl java-path">
          <code>{java.path}</code>
        </p>
      )}
      {failure && (
        <p class="lbl setting-warning java-failure" role="alert">
          {failureLine(failure)}
        </p>
      )}
      <div class="actions">
        <button type="button" class="btn" disabled={blocked} onClick={() => run("check_java", {})}>
          {translate("Java kontrol et")}
        </button>
        <button type="button" class="btn java-download" disabled={blocked} onClick={() => run("install_java", {})}>
          {translate("ZenvarLauncher ile Java indir")}
        </button>
        <button type="button" class="btn" onClick={() => run("open_external", { url: TEMURIN_RELEASES })}>
          {translate("Resmî Java indirme sayfası")}
        </button>
      </div>
    </div>
  );
}
