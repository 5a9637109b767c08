import { useState } from "preact/hooks";

import type { Run } from "../shell/page_types";
import type { AppState } from "../shell/types";
import { translateNative } from "../texts/native_texts";
import { translate } from "../texts/translate";
import { waitsForMicrosoftSignIn } from "./account_rules";

// What the core answers when this build has no Microsoft application id and the settings name
// none.
export const MISSING_CLIENT_ID = "Microsoft girişi bu derlemede henüz etkin değil: ZenvarLauncher uygulama kimliği eksik.";

// A "Sign in with Microsoft" button's sign-in: its refusal is kept, to be explained beside it.
export function useMicrosoftSignIn(run: Run) {
  const [refusal, setRefusal] = useState("");
  const signIn = async () => {
    setRefusal("");
    await run("microsoft_login", {}, setRefusal);
  };
  return { signIn, refusal, dismiss: () => setRefusal("") };
}

// Why the sign-in did not start, beside its button: without an application id, also where one is
// entered (the settings file of the data folder, which no screen edits).
export function MicrosoftRefusal({ refusal, run }: { refusal: string; run: Run }) {
  if (!refusal) return null;
  if (refusal !== MISSING_CLIENT_ID) {
    return (
      <p class="lbl setting-warning ms-refusal" role="alert">
        {translateNative(refusal)}
      </p>
    );
  }
  return (
    <div class="ms-refusal ms-no-client-id" role="alert">
      <p>{translateNative(refusal)}</p>
      <p class="lbl">
        {translate(
          "Kendi uygulama kimliğin varsa launcher kapalıyken veri klasöründeki settings.json dosyasına microsoft_client_id olarak yaz. O zamana kadar yerel bir oyuncuyla oynayabilirsin.",
        )}
      </p>
      <button type="button" class="btn" onClick={() => run("open_folder", { target: "root" })}>
        {translate("Veri klasörünü aç")}
      </button>
    </div>
  );
}

// While a Microsoft sign-in waits for the browser: what the core says, and a way to stop it. The
// class is the look of the place it stands in.
export function MicrosoftSignInWait({ s, run, class: extra }: { s: AppState; run: Run; class?: string }) {
  if (!waitsForMicrosoftSignIn(s)) return null;
  return (
    <div class={extra ? `ms-waiting ${extra}` : "ms-waiting"} role="region" aria-label={translate("Microsoft cihaz girişi")}>
      <p role="status">{translateNative(s.status)}</p>
      <button type="button" class="btn" onClick={() => run("cancel_operation", {})}>
        {translate("Microsoft girişini iptal et")}
      </button>
    </div>
  );
}
