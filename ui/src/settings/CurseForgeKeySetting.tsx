import { useEffect, useRef, useState } from "preact/hooks";

import { useFailureTeller } from "../activity/failure_teller";
import { errorText, invoke, type CurseForgeKeySource } from "../bridge";
import { useFieldHint } from "../controls/field_hint";
import { translateNative } from "../texts/native_texts";
import { translate } from "../texts/translate";
import { recordKeyRefusal } from "./curseforge_key_problem";

// The player's own CurseForge key: entered here, checked and kept by the native side in the
// credential store, never shown again; removing it returns to the built-in key, if any.
export function CurseForgeKeySetting() {
  const [source, setSource] = useState<CurseForgeKeySource | null>(null);
  const [key, setKey] = useState("");
  const [working, setWorking] = useState(false);
  const [error, setError] = useState("");
  const tellFailure = useFailureTeller();
  const { field, hint } = useFieldHint(translate("CurseForge API anahtarını yapıştır"));
  const shown = useRef(true);
  useEffect(() => {
    invoke("curseforge_key_status").then(setSource, () => setSource("missing"));
    return () => {
      shown.current = false;
    };
  }, []);
  const act = async (request: () => Promise<CurseForgeKeySource>, entering: boolean) => {
    setWorking(true);
    setError("");
    try {
      setSource(await request());
      setKey("");
      recordKeyRefusal(null);
    } catch (failure) {
      const text = errorText(failure);
      // The key is checked with CurseForge: a player who left the settings meanwhile learns of
      // its refusal from the shell.
      if (shown.current) setError(text);
      else tellFailure(text);
      if (entering) recordKeyRefusal(text);
    } finally {
      setWorking(false);
    }
  };
  const status =
    source === null
      ? translate("CurseForge anahtarı kontrol ediliyor…")
      : source === "user"
        ? translate("Kendi CurseForge anahtarın kullanılıyor.")
        : source === "bundled"
          ? translate("Launcher'ın yerleşik CurseForge anahtarı kullanılıyor.")
          : translate("CurseForge anahtarı yok; CurseForge içerikleri kullanılamaz.");
  return (
    <form
      class="setting-inline curseforge-key"
      noValidate
      onSubmit={(event) => {
        event.preventDefault();
        if (key.trim() !== "") act(() => invoke("curseforge_set_key", { key }), true);
      }}
    >
      <p class="lbl" role="status">
        {status}
      </p>
      <input
        type="password"
        autoComplete="off"
        aria-label={translate("CurseForge API anahtarı")}
        {...field}
        value={key}
        disabled={working}
        onInput={(event) => setKey(event.currentTarget.value)}
      />
      <button type="submit" class="btn" disabled={working || key.trim() === ""}>
        {translate("Anahtarı kaydet")}
      </button>
      {source === "user" && (
        <button type="button" class="btn" disabled={working} onClick={() => act(() => invoke("curseforge_clear_key"), false)}>
          {translate("Anahtarı kaldır")}
        </button>
      )}
      {hint}
      {error && (
        <p class="lbl setting-warning" role="alert">
          {translateNative(error)}
        </p>
      )}
    </form>
  );
}
