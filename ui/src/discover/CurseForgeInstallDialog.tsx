import { useEffect, useRef, useState } from "preact/hooks";

import { invoke, listen } from "../bridge";
import { Modal } from "../controls/Modal";
import { Select } from "../controls/Select";
import { coreEvent, type AppState, type CoreEventMessage, type Profile, type StateReply } from "../shell/types";
import { translateNative } from "../texts/native_texts";
import { formatLocale, translate } from "../texts/translate";
import { commandError, modsProgressEvent } from "./mod_jobs";
import type { CurseForgeRow, ModPlan, ModsProgress } from "./types";

interface CurseForgeInstallProps {
  s: AppState;
  row: CurseForgeRow;
  target: string | null;
  setTarget: (id: string | null) => void;
  profiles: readonly Profile[];
  onState: (state: AppState) => void;
  close: () => void;
  notice: (text: string) => void;
}

// A CurseForge mod with its required dependencies: the plan the native side resolved, and the
// install once the user confirms it with the button.
export function CurseForgeInstallDialog({ s, row, target, setTarget, profiles, onState, close, notice }: CurseForgeInstallProps) {
  const [plan, setPlan] = useState<ModPlan | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [checking, setChecking] = useState(false);
  const [installing, setInstalling] = useState(false);
  const [completed, setCompleted] = useState(0);
  // The event handlers read the latest values, not those of the render that subscribed them.
  const latest = useRef({ installing, target, notice, close });
  latest.current = { installing, target, notice, close };

  useEffect(() => {
    if (!target) return;
    let current = true;
    setPlan(null);
    setError(null);
    setChecking(true);
    invoke<ModPlan>("curseforge_plan", { id: target, project: row.id, file: null })
      .then(
        (answer) => current && setPlan(answer),
        (failure: unknown) => current && setError(commandError(failure)),
      )
      .finally(() => current && setChecking(false));
    return () => {
      current = false;
    };
  }, [target]);

  useEffect(() => {
    let active = true;
    const ends: (() => void)[] = [];
    const follow = async () => {
      const endProgress = await listen<ModsProgress>(modsProgressEvent, ({ payload }) => {
        if (latest.current.installing && payload.profile_id === latest.current.target) setCompleted(payload.completed_bytes);
      });
      if (!active) return endProgress();
      ends.push(endProgress);
      const endCore = await listen<CoreEventMessage>(coreEvent, ({ payload }) => {
        if (!latest.current.installing || payload.event.kind !== "finished") return;
        latest.current.installing = false;
        setInstalling(false);
        const result = payload.event.result;
        if (result && typeof result === "object" && "Err" in result) {
          setError(translateNative(result.Err));
          return;
        }
        latest.current.notice(translate("{name} kuruldu.", { name: row.name }));
        latest.current.close();
      });
      if (!active) return endCore();
      ends.push(endCore);
    };
    follow().catch((failure: unknown) => active && setError(commandError(failure)));
    return () => {
      active = false;
      ends.forEach((end) => end());
    };
  }, [target]);

  const install = async () => {
    if (!plan || !target) return;
    setInstalling(true);
    latest.current.installing = true;
    setCompleted(0);
    setError(null);
    try {
      const reply = await invoke<StateReply>("curseforge_install", { id: target, planId: plan.id, confirmed: true });
      onState(reply.state);
    } catch (failure) {
      setInstalling(false);
      setError(commandError(failure));
    }
  };

  const nothingToGet = plan !== null && plan.entries.length === 0;
  const megabytes = plan ? (plan.total_bytes / 1_048_576).toLocaleString(formatLocale(), { maximumFractionDigits: 1 }) : "";
  return (
    <Modal title={translate("{name} kur", { name: row.name })} locked={installing} onClose={close} class="cf-install-dialog">
      <label>
        <span class="lbl">{translate("Hedef profil")}</span>
        <Select value={target ?? ""} disabled={installing} aria-label={translate("Hedef profil")} onChange={(event) => setTarget(event.target.value || null)}>
          <option value="" disabled>
            {translate("Modlu profil seç")}
          </option>
          {profiles.map((profile) => (
            <option key={profile.id} value={profile.id}>
              {`${profile.name} · ${profile.version}`}
            </option>
          ))}
        </Select>
      </label>
      {profiles.length === 0 && <p class="mod-warning">{translate("Mod kurmak için Fabric profili oluştur.")}</p>}
      {checking && <p class="lbl">{translate("Bağımlılıklar kontrol ediliyor…")}</p>}
      {plan && (
        <>
          <ul class="cf-plan">
            {plan.entries.map((entry) => (
              <li key={`get-${entry.project_id}`}>
                {entry.filename} · {translate(entry.user_selected ? "Seçtiğin mod" : "Zorunlu bağımlılık")}
              </li>
            ))}
            {plan.installed.map((entry) => (
              <li key={`have-${entry.project_id}`}>
                {entry.filename} {translate("· Kurulu (yeniden indirilmez)")}
              </li>
            ))}
          </ul>
          {plan.warnings.map((warning, index) => (
            <p key={index} class="mod-warning">
              {translateNative(warning)}
            </p>
          ))}
          <p class="lbl">
            {megabytes} {translate("MB indirilecek")} · {translate("SHA-1 özetleri doğrulanacak.")}
          </p>
        </>
      )}
      {installing && <progress aria-label={translate("Kurulum ilerlemesi")} max={plan?.total_bytes || 1} value={completed} />}
      {error && (
        <p class="mod-warning" role="alert">
          {error}
        </p>
      )}
      <div class="actions">
        <button type="button" class="btn" disabled={installing} onClick={close}>
          {translate("Vazgeç")}
        </button>
        <button type="button" class="btn primary" disabled={!plan || installing || s.busy || nothingToGet} onClick={install}>
          {translate(installing ? "Kuruluyor…" : nothingToGet ? "Kurulu ✓" : "Onayla ve kur")}
        </button>
      </div>
    </Modal>
  );
}
