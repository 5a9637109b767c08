import { useEffect, useRef, useState } from "preact/hooks";

import { isCancellation } from "../activity/notices";
import { errorText, invoke, type ModPlan, type ModrinthHit, type ModsProgress, type ModVersionChoice } from "../bridge";
import type { ShellPage } from "../shell/page_types";
import { replyMark } from "../shell/reply_order";
import type { AppState, StateReply } from "../shell/types";
import { translateNative } from "../texts/native_texts";
import { markText, translate } from "../texts/translate";
import { hasVersionFor } from "./discover_rules";
import { useJobEvents } from "./job_events";

export type WizardStep = 0 | 1 | 2 | 3 | 4;

interface JobRecord {
  profile: string;
  action: "install" | "remove";
  project?: string;
}

export interface Removal {
  project: string;
  entries: { project_id: string; filename: string }[];
}

export interface NewProfileForm {
  open: boolean;
  name: string;
  version: string;
}

const NO_PROGRESS: ModsProgress = { profile_id: "", filename: "", file_bytes: 0, file_total: 0, completed_bytes: 0, total_bytes: 0 };

export function commandError(error: unknown): string {
  return translateNative(errorText(error));
}

interface ModJobsContext {
  s: AppState;
  onState: ShellPage["onState"];
  notice: (text: string, toast?: string) => void;
  target: string | null;
  chooseTarget: (id: string, version?: string) => void;
  retry: number;
  // A finished job changed the mods of this profile.
  modsChanged: (profile: string) => void;
  // The progress events cannot be followed.
  subscriptionFailed: (text: string) => void;
}

function firstRelease(state: AppState): string {
  return state.versions.find((version) => version.type === "release")?.id ?? "";
}

// The Modrinth install wizard, the removal and the one mod job the page follows at a time.
export function useModJobs({ s, onState, notice, target, chooseTarget, retry, modsChanged, subscriptionFailed }: ModJobsContext) {
  const [step, setStep] = useState<WizardStep | null>(null);
  const [project, setProject] = useState<ModrinthHit | null>(null);
  const [profileSearch, setProfileSearch] = useState("");
  const [form, setForm] = useState<NewProfileForm>({ open: false, name: "", version: "" });
  const [choice, setChoice] = useState<ModVersionChoice | null>(null);
  const [chosenVersion, setChosenVersion] = useState("");
  const [includeIncompatible, setIncludeIncompatible] = useState(false);
  const [plan, setPlan] = useState<ModPlan | null>(null);
  const [acknowledged, setAcknowledged] = useState(false);
  const [working, setWorking] = useState(false);
  const [error, setError] = useState<string | null>(null);
  // The native text of the job's failure that the wizard shows translated, for its details.
  const [failure, setFailure] = useState<string | null>(null);
  // How the job of the last step ended when it did not succeed.
  const [end, setEnd] = useState<"failed" | "cancelled">("failed");
  const [removal, setRemoval] = useState<Removal | null>(null);
  const [removeDependencies, setRemoveDependencies] = useState(false);
  const [job, setJob] = useState<JobRecord | null>(null);
  const [jobRunning, setJobRunning] = useState(false);
  const [progress, setProgress] = useState<ModsProgress>(NO_PROGRESS);
  // Counts every opening and closing of the wizard: an answer that comes after the wizard it was
  // asked for was closed changes nothing in it.
  const shown = useRef(0);

  const locked = working || jobRunning || s.busy || s.running || s.load_failed;

  const jobs = useJobEvents({
    progress: (payload) => {
      if (job && payload.profile_id === job.profile) setProgress(payload);
    },
    finished: (failure) => {
      if (!job) return;
      setJob(null);
      setJobRunning(false);
      setWorking(false);
      if (failure !== null) {
        // The shell has logged the job's end and told it: the wizard, when it is still open,
        // only says how the job ended, with its details at hand.
        setRemoval(null);
        if (step !== null) {
          setEnd(isCancellation(failure) ? "cancelled" : "failed");
          setError(translateNative(failure));
          setFailure(failure);
          setStep(4);
        }
        return;
      }
      setStep(null);
      setRemoval(null);
      notice(translate(job.action === "remove" ? "Mod kaldırıldı." : "Mod kurulumu tamamlandı."));
      modsChanged(job.profile);
    },
    failed: (failure) => subscriptionFailed(translate("İlerleme olayları dinlenemedi: ") + commandError(failure)),
  });

  // Every wizard action: working while it runs, its failure shown in the wizard and as a notice.
  // The action is told whether the wizard it was started in is still open.
  const guard = async (action: (open: () => boolean) => Promise<void>) => {
    const opening = shown.current;
    const open = () => shown.current === opening;
    setWorking(true);
    setError(null);
    setFailure(null);
    try {
      await action(open);
    } catch (failure) {
      const text = commandError(failure);
      if (open()) setError(text);
      notice(text);
    } finally {
      setWorking(false);
    }
  };

  const open = (hit: ModrinthHit, version = "") => {
    shown.current += 1;
    setProject(hit);
    setStep(0);
    setError(null);
    setFailure(null);
    setForm({ open: false, name: "", version: firstRelease(s) });
    setProfileSearch("");
    setPlan(null);
    setAcknowledged(false);
    setChosenVersion(version);
    setEnd("failed");
  };

  // Closing always works: a running job goes on in the job panel below the results, where it can
  // be cancelled, and an answer still on its way is dropped.
  const close = () => {
    shown.current += 1;
    setStep(null);
    setError(null);
  };

  // The versions of the project for the target, read whenever the version step is shown anew.
  useEffect(() => {
    if (step !== 1 || !project || !target) return;
    let current = true;
    setWorking(true);
    invoke("mods_versions", { id: target, project: project.project_id, includeIncompatible })
      .then(
        (answer) => {
          if (!current) return;
          setChoice(answer);
          setChosenVersion((chosen) => (answer.compatible.some((version) => version.id === chosen) ? chosen : (answer.recommended ?? "")));
        },
        (failure: unknown) => {
          if (!current) return;
          const text = commandError(failure);
          setError(text);
          notice(text);
        },
      )
      .finally(() => current && setWorking(false));
    return () => {
      current = false;
    };
  }, [step === 1, target, project?.project_id, includeIncompatible, retry]);

  // The mod must have a version for the new profile's game version and Fabric: that is checked
  // first, so that no profile is made for a mod it could not take. The new profile becomes the
  // target and the wizard goes on to its versions, also when the profile was made but its first
  // plan was not (the failure is said there, and the toast says which of the two happened).
  const createProfile = () =>
    guard(async (open) => {
      if (!project) return;
      const detail = await invoke("mods_project", { project: project.project_id });
      if (!hasVersionFor(detail.versions, form.version, "fabric")) {
        const text = translate("{name} modunun Minecraft {version} ve Fabric için sürümü yok; profil oluşturulmadı.", {
          name: project.title,
          version: form.version,
        });
        if (open()) setError(text);
        notice(text, translate("Profil oluşturulmadı: mod bu sürüm için yok."));
        return;
      }
      const before = new Set(s.profiles.map((profile) => profile.id));
      let made: { id: string; version: string } | null = null;
      let failure: unknown = null;
      try {
        const created = await invoke("mods_create_fabric_profile", {
          name: form.name,
          versionId: form.version,
          projects: [project.project_id],
        });
        made = { id: created.profile, version: created.mc };
      } catch (caught) {
        failure = caught;
      }
      const mark = replyMark();
      const { state } = await invoke("get_state");
      onState(state, mark);
      const added = state.profiles.find((profile) => !before.has(profile.id));
      made ??= added ? { id: added.id, version: added.version } : null;
      if (made && open()) {
        chooseTarget(made.id, made.version);
        setForm((shown) => ({ ...shown, open: false }));
        setStep(1);
      }
      if (failure === null) return;
      const text = commandError(failure);
      if (open()) setError(text);
      notice(text, translate(made ? "Fabric profili oluşturuldu, ancak mod planı hazırlanamadı." : "Fabric profili oluşturulamadı."));
    });

  const reviewPlan = () =>
    guard(async (open) => {
      if (!project || !target) return;
      const answer = await invoke("mods_plan", { id: target, projects: [project.project_id], versionId: chosenVersion });
      if (!open()) return;
      setPlan(answer);
      setStep(2);
    });

  // The answer of a command that starts the page's mod job; one that started none leaves nothing
  // to wait for.
  const followed = (reply: StateReply, mark: number) => {
    onState(reply.state, mark);
    if (reply.job !== null) return;
    setJob(null);
    setJobRunning(false);
  };

  const install = () =>
    guard(async () => {
      if (!plan || !project) return;
      setJob({ profile: plan.profile, action: "install", project: project.project_id });
      setJobRunning(true);
      setProgress({ ...NO_PROGRESS, profile_id: plan.profile, filename: translate("Hazırlanıyor…"), total_bytes: plan.total_bytes });
      setStep(4);
      try {
        const mark = replyMark();
        const reply = await jobs.follow(() => invoke("mods_install", { id: plan.profile, planId: plan.id, confirmed: true }));
        if (reply) followed(reply, mark);
      } catch (failure) {
        setJob(null);
        setJobRunning(false);
        throw failure;
      }
    });

  const askRemoval = (projectId: string) =>
    guard(async () => {
      if (!target) return;
      const entries = await invoke("mods_removal_plan", { id: target, project: projectId });
      setRemoval({ project: projectId, entries });
      setRemoveDependencies(false);
    });

  const remove = () =>
    guard(async () => {
      if (!removal || !target) return;
      setJob({ profile: target, action: "remove" });
      setJobRunning(true);
      setProgress(NO_PROGRESS);
      try {
        const mark = replyMark();
        const reply = await jobs.follow(() =>
          invoke("mods_remove", { id: target, project: removal.project, removeDependencies, confirmed: true }),
        );
        if (reply) followed(reply, mark);
        setRemoval(null);
      } catch (failure) {
        setJob(null);
        setJobRunning(false);
        throw failure;
      }
    });

  const cancel = async () => {
    try {
      const mark = replyMark();
      const reply = await invoke("cancel_operation");
      onState(reply.state, mark);
    } catch (failure) {
      notice(commandError(failure));
    }
  };

  return {
    step,
    end,
    setStep,
    project,
    profileSearch,
    setProfileSearch,
    form,
    setForm,
    choice,
    chosenVersion,
    setChosenVersion,
    includeIncompatible,
    setIncludeIncompatible,
    plan,
    acknowledged,
    setAcknowledged,
    working,
    error,
    failure,
    removal,
    setRemoval,
    removeDependencies,
    setRemoveDependencies,
    job,
    jobRunning,
    progress,
    locked,
    open,
    close,
    createProfile,
    reviewPlan,
    install,
    askRemoval,
    remove,
    cancel,
  };
}

export type ModJobs = ReturnType<typeof useModJobs>;

export const WIZARD_HEADINGS = [
  markText("1 · Hedef profil"),
  markText("2 · Sürüm seçimi"),
  markText("3 · Kurulum planı"),
  markText("4 · Üçüncü taraf içerik"),
] as const;
