import { useDetailsOpener } from "../activity/failure_teller";
import { Modal } from "../controls/Modal";
import { Select } from "../controls/Select";
import { Toggle } from "../controls/Toggle";
import { formatMegabytes } from "../controls/units";
import { WIZARD_NAME_LIMIT } from "../profiles/profile_rules";
import type { AppState } from "../shell/types";
import { translate } from "../texts/translate";
import { containsTurkish, customProfiles, findProfile, profileFits } from "./discover_rules";
import { WIZARD_HEADINGS, type ModJobs } from "./mod_jobs";
import { ModPlanList } from "./ModPlanList";

interface WizardProps {
  s: AppState;
  jobs: ModJobs;
  target: string | null;
  chooseTarget: (id: string, version?: string) => void;
  retryAll: () => void;
}

function WizardError({ jobs, retryAll }: Pick<WizardProps, "jobs" | "retryAll">) {
  const openDetails = useDetailsOpener();
  if (!jobs.error) return null;
  // A job the player cancelled ended as asked: said plainly, not as a failure.
  if (jobs.step === 4 && jobs.end === "cancelled") {
    return (
      <p class="lbl mod-cancelled" role="status">
        {jobs.error}
      </p>
    );
  }
  const failure = jobs.failure;
  return (
    <p class="mod-warning" role="alert">
      {jobs.error}{" "}
      {failure !== null && (
        <button type="button" class="btn mod-failure-details" onClick={() => openDetails(failure)}>
          {translate("Ayrıntılar")}
        </button>
      )}{" "}
      <button type="button" class="btn" disabled={jobs.locked} onClick={retryAll}>
        {translate("Tekrar dene")}
      </button>
    </p>
  );
}

function BackButton({ jobs }: { jobs: ModJobs }) {
  const step = jobs.step ?? 0;
  return (
    <button type="button" class="btn" disabled={jobs.locked} onClick={() => jobs.setStep((step - 1) as 0 | 1 | 2)}>
      {translate("Geri")}
    </button>
  );
}

function TargetStep({ s, jobs, target, chooseTarget }: WizardProps) {
  const projectVersions = jobs.project?.versions ?? [];
  const profiles = customProfiles(s).filter((profile) => containsTurkish(profile.name, jobs.profileSearch));
  const chosen = findProfile(s, target);
  const fits = chosen !== null && profileFits(chosen, projectVersions);
  const { form, setForm } = jobs;
  return (
    <div class="mod-wizard-step" data-step="0">
      <input
        type="search"
        placeholder={translate("Profil ara…")}
        aria-label={translate("Profil ara")}
        value={jobs.profileSearch}
        onInput={(event) => jobs.setProfileSearch(event.currentTarget.value)}
      />
      <div class="mod-target-list">
        {profiles.map((profile) => {
          const suits = profileFits(profile, projectVersions);
          return (
            <button
              key={profile.id}
              type="button"
              class={profile.id === target ? "mod-target on" : "mod-target"}
              aria-pressed={profile.id === target}
              disabled={!suits || jobs.locked}
              onClick={() => chooseTarget(profile.id)}
            >
              {profile.name} · {profile.version} · {suits ? "Fabric" : translate("Mod desteklemiyor / sürüm uyumsuz")}
            </button>
          );
        })}
      </div>
      <p class="lbl">{translate("Vanilla profiller otomatik dönüştürülmez. Fabric profili oluşturabilirsin.")}</p>
      <button type="button" class="btn" disabled={jobs.locked} onClick={() => setForm({ ...form, open: !form.open })}>
        {translate("Yeni profil oluştur")}
      </button>
      {form.open && (
        <div class="mod-new-profile">
          <label>
            <span class="lbl">{translate("Profil adı")}</span>
            <input type="text" maxLength={WIZARD_NAME_LIMIT} value={form.name} onInput={(event) => setForm({ ...form, name: event.currentTarget.value })} />
          </label>
          <label>
            <span class="lbl">{translate("Minecraft sürümü")}</span>
            <Select value={form.version} onChange={(event) => setForm({ ...form, version: event.target.value })}>
              {s.versions.map((version) => (
                <option key={version.id} value={version.id}>
                  {version.id}
                </option>
              ))}
            </Select>
          </label>
          <p class="lbl">{translate("Fabric · Ayrı klasör · Görsel isteğe bağlı; varsayılan görseller kullanılır.")}</p>
          <button type="button" class="btn primary" disabled={jobs.locked || form.name.trim() === ""} onClick={jobs.createProfile}>
            {translate("Fabric profili oluştur")}
          </button>
        </div>
      )}
      <div class="actions">
        <button type="button" class="btn primary" disabled={jobs.locked || !target || !fits} onClick={() => jobs.setStep(1)}>
          {translate("Sürüm seç →")}
        </button>
      </div>
    </div>
  );
}

function VersionStep({ jobs }: WizardProps) {
  const { choice } = jobs;
  const compatible = choice?.compatible ?? [];
  const chosenIsCompatible = compatible.some((version) => version.id === jobs.chosenVersion);
  return (
    <div class="mod-wizard-step" data-step="1">
      {choice === null ? (
        <p class="lbl">{translate("Uyumlu sürümler yükleniyor…")}</p>
      ) : compatible.length === 0 ? (
        <p class="mod-warning">{translate("Bu profil için uyumlu sürüm bulunamadı.")}</p>
      ) : (
        <label>
          <span class="lbl">{translate("Mod sürümü")}</span>
          <Select value={jobs.chosenVersion} aria-label={translate("Mod sürümü")} onChange={(event) => jobs.setChosenVersion(event.target.value)}>
            <option value="">{translate("Sürüm seç")}</option>
            {compatible.map((version) => (
              <option key={version.id} value={version.id}>
                {version.id === choice.recommended ? `${version.version_number}${translate(" · Önerilen")}` : version.version_number}
              </option>
            ))}
          </Select>
        </label>
      )}
      <label class="mod-check">
        <Toggle checked={jobs.includeIncompatible} onChange={(event) => jobs.setIncludeIncompatible(event.currentTarget.checked)} />
        <span>{translate("Uyumsuzları göster")}</span>
      </label>
      {jobs.includeIncompatible && (
        <ul class="mod-incompatible">
          {(choice?.incompatible ?? []).map((version) => (
            <li key={version.id}>
              {version.version_number} {translate("· Uyumsuz ·")} {version.game_versions.join(", ")}
            </li>
          ))}
        </ul>
      )}
      <div class="actions">
        <BackButton jobs={jobs} />
        <button type="button" class="btn primary" disabled={jobs.locked || !chosenIsCompatible} onClick={jobs.reviewPlan}>
          {translate("Bağımlılıkları incele →")}
        </button>
      </div>
    </div>
  );
}

function PlanStep({ s, jobs }: WizardProps) {
  const plan = jobs.plan;
  if (!plan) return null;
  return (
    <div class="mod-wizard-step" data-step="2">
      <p>
        {findProfile(s, plan.profile)?.name ?? ""} {translate("· Minecraft")} {plan.mc}
      </p>
      <ModPlanList plan={plan} class="mod-plan" />
      <p class="mod-plan-size">
        {translate("{size} indirilecek", { size: formatMegabytes(plan.total_bytes, 2, 2) })}
      </p>
      <div class="actions">
        <BackButton jobs={jobs} />
        <button type="button" class="btn primary" disabled={jobs.locked} onClick={() => jobs.setStep(3)}>
          {translate("Onaya geç →")}
        </button>
      </div>
    </div>
  );
}

function ConsentStep({ jobs }: WizardProps) {
  return (
    <div class="mod-wizard-step" data-step="3">
      <p class="mod-consent-text">
        {translate("Modlar bilgisayarında kod çalıştırır. Yalnızca güvendiğin kaynaklardan mod kur. Kurulum planındaki modları ve bağımlılıkları incele.")}
      </p>
      <label class="mod-check">
        <input type="checkbox" checked={jobs.acknowledged} onChange={(event) => jobs.setAcknowledged(event.currentTarget.checked)} />
        <span>{translate("Anladım, devam et")}</span>
      </label>
      <div class="actions">
        <BackButton jobs={jobs} />
        <button type="button" class="btn primary" disabled={jobs.locked || !jobs.acknowledged} onClick={jobs.install}>
          {translate("Onayla ve kur")}
        </button>
      </div>
    </div>
  );
}

function RunStep({ jobs }: WizardProps) {
  const { progress } = jobs;
  return (
    <div class="mod-wizard-step" data-step="4">
      <h3>{jobs.jobRunning ? translate("Mod kuruluyor…") : jobs.end === "cancelled" ? translate("Kurulum iptal edildi") : translate("Kurulum tamamlanamadı")}</h3>
      {/* The file being fetched, or the step before the first: of a running job only. */}
      {jobs.jobRunning && <progress max={Math.max(1, progress.total_bytes)} value={progress.completed_bytes} />}
      {jobs.jobRunning && <p class="lbl mod-progress-file">{progress.filename}</p>}
    </div>
  );
}

const STEPS = [TargetStep, VersionStep, PlanStep, ConsentStep, RunStep];

// The five steps of a Modrinth mod install: target, version, plan, consent and the running job.
// It always closes: a job goes on in the job panel, and a pending answer is dropped.
export function ModInstallWizard(props: WizardProps) {
  const { jobs } = props;
  if (jobs.step === null || !jobs.project) return null;
  const Step = STEPS[jobs.step];
  return (
    <Modal title={translate("Mod kurulumu · {name}", { name: jobs.project.title })} onClose={jobs.close} class="mod-wizard">
      {jobs.step !== 4 && <h3 class="mod-wizard-heading">{translate(WIZARD_HEADINGS[jobs.step])}</h3>}
      <Step {...props} />
      <WizardError jobs={jobs} retryAll={props.retryAll} />
    </Modal>
  );
}

export function RemovalDialog({ jobs }: { jobs: ModJobs }) {
  const { removal } = jobs;
  if (!removal) return null;
  const own = removal.entries.find((entry) => entry.project_id === removal.project);
  const dependencies = removal.entries.filter((entry) => entry.project_id !== removal.project);
  return (
    <Modal title={translate("Modu kaldır")} locked={jobs.working} onClose={() => jobs.setRemoval(null)} class="mod-removal">
      <p>
        {own?.filename ?? removal.project} {translate("kaldırılacak.")}
      </p>
      {dependencies.length > 0 && (
        <>
          <p class="lbl">{translate("Başka modların kullanmadığı bağımlılıklar:")}</p>
          <ul>
            {dependencies.map((entry) => (
              <li key={entry.project_id}>{entry.filename}</li>
            ))}
          </ul>
          <label class="mod-check">
            <input type="checkbox" checked={jobs.removeDependencies} onChange={(event) => jobs.setRemoveDependencies(event.currentTarget.checked)} />
            <span>{translate("Bu bağımlılıkları da kaldır")}</span>
          </label>
        </>
      )}
      <p class="lbl">{translate("Manifestte olmayan harici modlar korunur.")}</p>
      <div class="actions">
        <button type="button" class="btn primary danger" disabled={jobs.locked} onClick={jobs.remove}>
          {translate("Kaldırmayı onayla")}
        </button>
      </div>
      {jobs.error && (
        <p class="mod-warning" role="alert">
          {jobs.error}
        </p>
      )}
    </Modal>
  );
}

export function JobPanel({ jobs }: { jobs: ModJobs }) {
  if (!jobs.jobRunning) return null;
  const { progress } = jobs;
  return (
    <div class="glass mod-job-panel" role="status">
      <span>{progress.filename || translate("Mod işlemi sürüyor…")}</span>
      <progress max={Math.max(1, progress.total_bytes)} value={progress.completed_bytes} />
      <button type="button" class="btn" onClick={jobs.cancel}>
        {translate("İptal")}
      </button>
    </div>
  );
}
