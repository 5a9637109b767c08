import { useEffect, useState } from "preact/hooks";

import { useDetailsOpener } from "../activity/failure_teller";
import { invoke, type CurseForgeProject, type ModPlan } from "../bridge";
import { Modal } from "../controls/Modal";
import { Select } from "../controls/Select";
import { formatMegabytes } from "../controls/units";
import type { ShellPage } from "../shell/page_types";
import { replyMark } from "../shell/reply_order";
import type { AppState, Profile } from "../shell/types";
import { translateNative } from "../texts/native_texts";
import { translate } from "../texts/translate";
import { useJobEvents } from "./job_events";
import { commandError } from "./mod_jobs";
import { ModPlanList } from "./ModPlanList";

interface CurseForgeInstallProps {
  s: AppState;
  row: CurseForgeProject;
  target: string | null;
  setTarget: (id: string | null) => void;
  profiles: readonly Profile[];
  onState: ShellPage["onState"];
  close: () => void;
  notice: (text: string) => void;
}

// A CurseForge mod with its required dependencies: the plan the native side resolved, and the
// install once the user confirms it with the button.
export function CurseForgeInstallDialog({ s, row, target, setTarget, profiles, onState, close, notice }: CurseForgeInstallProps) {
  const [plan, setPlan] = useState<ModPlan | null>(null);
  const [error, setError] = useState<string | null>(null);
  // The native text of the install's failure, for its details over the dialog.
  const [failure, setFailure] = useState<string | null>(null);
  const openDetails = useDetailsOpener();
  const [checking, setChecking] = useState(false);
  const [installing, setInstalling] = useState(false);
  const [completed, setCompleted] = useState(0);
  useEffect(() => {
    if (!target) return;
    let current = true;
    setPlan(null);
    setError(null);
    setFailure(null);
    setChecking(true);
    invoke("curseforge_plan", { id: target, project: row.id, file: null })
      .then(
        (answer) => current && setPlan(answer),
        (failure: unknown) => current && setError(commandError(failure)),
      )
      .finally(() => current && setChecking(false));
    return () => {
      current = false;
    };
  }, [target]);

  const jobs = useJobEvents(
    {
      progress: (payload) => {
        if (installing && payload.profile_id === target) setCompleted(payload.completed_bytes);
      },
      finished: (failure) => {
        if (!installing) return;
        setInstalling(false);
        if (failure !== null) {
          setFailure(failure);
          return setError(translateNative(failure));
        }
        notice(translate("{name} kuruldu.", { name: row.name }));
        close();
      },
      failed: (failure) => setError(commandError(failure)),
    },
    [target],
  );

  const install = async () => {
    if (!plan || !target) return;
    setInstalling(true);
    setCompleted(0);
    setError(null);
    setFailure(null);
    try {
      const mark = replyMark();
      const reply = await jobs.follow(() => invoke("curseforge_install", { id: target, planId: plan.id, confirmed: true }));
      if (!reply) return;
      onState(reply.state, mark);
      // An install that started no job has no end to wait for.
      if (reply.job === null) setInstalling(false);
    } catch (failure) {
      setInstalling(false);
      setError(commandError(failure));
    }
  };

  const nothingToGet = plan !== null && plan.entries.length === 0;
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
          <ModPlanList plan={plan} class="cf-plan" />
          <p class="lbl">
            {translate("{size} indirilecek", { size: formatMegabytes(plan.total_bytes, 0, 1) })} · {translate("SHA-1 özetleri doğrulanacak.")}
          </p>
        </>
      )}
      {installing && <progress aria-label={translate("Kurulum ilerlemesi")} max={plan?.total_bytes || 1} value={completed} />}
      {error && (
        <p class="mod-warning" role="alert">
          {error}{" "}
          {failure !== null && (
            <button type="button" class="btn mod-failure-details" onClick={() => openDetails(failure)}>
              {translate("Ayrıntılar")}
            </button>
          )}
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
