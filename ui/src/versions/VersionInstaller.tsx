import { useEffect, useRef, useState } from "preact/hooks";

import { isCancellation } from "../activity/notices";
import { errorText, invoke, listen, type PerformancePlanPreview, type InstalledVersion, type Unlisten } from "../bridge";
import { percentText, runningPercent } from "../controls/formatPercent";
import { Modal } from "../controls/Modal";
import { Select } from "../controls/Select";
import { Toggle } from "../controls/Toggle";
import { formatMegabytes } from "../controls/units";
import { JobEndFollower } from "../shell/job_follow";
import type { ShellPage } from "../shell/page_types";
import { coreEventEffect, type JobEnd } from "../shell/shell_rules";
import { coreEvent, type CoreEventMessage, type Loader } from "../shell/types";
import { translateNative } from "../texts/native_texts";
import { markText, translate } from "../texts/translate";
import { findInstalled, LOADERS, readInstalledAgain, shownLoaderVersion, useLoaderVersions } from "./installed";
import { LoaderLogo } from "./LoaderLogo";

export interface InstallJob {
  mc: string;
  // The whole percentage done, as the installer's text shows it; null while a step only prepares.
  percent: number | null;
}

// Fabric's add-ons offered with a version; their names are the mods' own.
export const PERFORMANCE_ADDONS = [
  { id: "sodium", name: "Sodium", description: markText("FPS artışı") },
  { id: "lithium", name: "Lithium", description: markText("Oyun mantığı optimizasyonu") },
  { id: "ferritecore", name: "FerriteCore", description: markText("Daha az RAM") },
  { id: "iris", name: "Iris Shaders", description: markText("Shader desteği") },
  { id: "immediatelyfast", name: "ImmediatelyFast", description: markText("Hızlı çizim") },
  { id: "entityculling", name: "Entity Culling", description: markText("Görünmeyenleri gizler") },
  { id: "modmenu", name: "Mod Menu", description: markText("Mod listesi menüsü") },
  { id: "zoomify", name: "Zoomify", description: markText("Yakınlaştırma") },
  { id: "continuity", name: "Continuity", description: markText("Bağlantılı dokular") },
];

const INSTALLER_RUN_LOADERS: readonly Loader[] = ["NeoForge", "Forge", "OptiFine"];

interface InstallerProps extends Pick<ShellPage, "s" | "run" | "go" | "progress"> {
  mc: string;
  supported: boolean;
  installed: readonly InstalledVersion[];
  working: boolean;
  setWorking: (working: boolean) => void;
  setJob: (job: InstallJob | null) => void;
}


// Installs one game version, bare or with a loader (and for Fabric with approved add-ons), and
// plays it once installed.
export function VersionInstaller({ s, run, go, progress: shellProgress, mc, supported, installed, working, setWorking, setJob }: InstallerProps) {
  const [loader, setLoader] = useState<Loader>("Vanilla");
  // The loader version the player picked; until then the loader's own default.
  const [pickedLoaderVersion, setLoaderVersion] = useState<string | null>(null);
  const [addons, setAddons] = useState<string[]>([]);
  const [plan, setPlan] = useState<PerformancePlanPreview | null>(null);
  const [previewing, setPreviewing] = useState(false);
  const [installing, setInstalling] = useState(false);
  const [error, setError] = useState("");
  // The end of an install the player cancelled: said plainly, not as a failure.
  const [cancelled, setCancelled] = useState("");
  const [percent, setPercent] = useState<number | null>(null);
  const [status, setStatus] = useState("");
  const playAfter = useRef(false);
  const ours = useRef(false);
  // The end of this installer's install, known by the number of the job its command started.
  const [installEnd] = useState(() => new JobEndFollower(() => ({ own: (end) => latestFinish.current(end) })));
  const alive = useRef(true);
  // The subscription that follows this installer's install, from before its command is sent
  // until its job has ended.
  const following = useRef<Unlisten | null>(null);
  const stopFollowing = () => {
    following.current?.();
    following.current = null;
  };
  useEffect(
    () => () => {
      alive.current = false;
      stopFollowing();
    },
    [],
  );

  const queried: Loader = loader === "Vanilla" ? "Fabric" : loader;
  const loaderQuery = useLoaderVersions(mc, queried, supported);
  const answer = loaderQuery.data ?? null;
  const checking = loaderQuery.pending;
  const loaderError = loaderQuery.error ? errorText(loaderQuery.error) : "";
  const loaderVersion = pickedLoaderVersion ?? answer?.default_version ?? "";
  useEffect(() => setLoaderVersion(null), [queried]);

  useEffect(() => setWorking(previewing || installing), [previewing, installing]);

  const loaderVersionOrNull = loader === "Vanilla" ? null : loaderVersion;
  const entry = findInstalled(installed, mc, loader, loaderVersionOrNull);
  const hasVersions = (answer?.versions.length ?? 0) > 0;
  const loaderBlocked = loader !== "Vanilla" && (checking || loaderError !== "" || !hasVersions);
  const locked = working || s.busy || s.load_failed || !supported;

  const finishInstall = async (end: JobEnd) => {
    stopFollowing();
    ours.current = false;
    adopted.current = null;
    setInstalling(false);
    setJob(null);
    const ok = end.outcome === "done";
    if (ok) setAddons([]);
    else if (end.outcome === "cancelled" || isCancellation(end.text)) setCancelled(end.text);
    else setError(end.text);
    // A failed read shows on the page that lists the installed versions.
    const reading = readInstalledAgain();
    if (!ok || !playAfter.current) {
      reading.catch(() => undefined);
      return;
    }
    playAfter.current = false;
    try {
      const list = await reading;
      const made = findInstalled(list, mc, loader, loaderVersionOrNull);
      if (made?.quick_id && (await run("select_quick", { id: made.quick_id }))) go("home");
    } catch (failure) {
      if (alive.current) setError(errorText(failure));
    }
  };

  // What a core event says about this installer's install: its status, its progress (none while
  // a step only prepares) and its end.
  const follow = (payload: CoreEventMessage) => {
    if (!ours.current) return;
    const event = payload.event;
    const effect = coreEventEffect(payload);
    if (event.kind === "status") {
      heardSinceAdopting.current = true;
      setStatus(event.result);
    }
    if (effect.progress !== undefined) {
      heardSinceAdopting.current = true;
      // One rounding for the bars and the text, so that a bar is never fuller than its number.
      const shown = effect.progress === null ? null : runningPercent(effect.progress);
      setPercent(shown);
      setJob({ mc, percent: shown });
    }
    installEnd.hearEvent(payload);
  };
  const latestFollow = useRef(follow);
  latestFollow.current = follow;
  const latestFinish = useRef(finishInstall);
  latestFinish.current = finishInstall;

  const endWithoutJob = () => {
    stopFollowing();
    setInstalling(false);
    ours.current = false;
    setJob(null);
  };

  // Subscribes this installer to the core's events, before its install's command goes or as it
  // takes up a running install; false when that failed (said on the page).
  const startFollowing = async () => {
    stopFollowing();
    try {
      const stop = await listen(coreEvent, ({ payload }) => latestFollow.current(payload));
      if (!alive.current) {
        stop();
        return false;
      }
      following.current = stop;
      return true;
    } catch (failure) {
      if (!alive.current) return false;
      endWithoutJob();
      setError(translate("İlerleme olayları dinlenemedi: ") + errorText(failure));
      return false;
    }
  };

  // An install of this version that the core runs while the installer is drawn anew (the player
  // went to another page and came back): taken up from the state as this installer's own, with
  // its status, its progress and its cancel, and finished by its own end.
  const runningHere = s.job?.installing === mc ? s.job.number : null;
  const adopted = useRef<number | null>(null);
  const heardSinceAdopting = useRef(false);
  useEffect(() => {
    if (runningHere === null || ours.current) return;
    adopted.current = runningHere;
    ours.current = true;
    setInstalling(true);
    setError("");
    setCancelled("");
    const shown = shellProgress === null ? null : runningPercent(shellProgress);
    setPercent(shown);
    setStatus(s.status);
    setJob({ mc, percent: shown });
    heardSinceAdopting.current = false;
    startFollowing().then((listening) => {
      if (listening) installEnd.answered(runningHere);
    });
  }, [runningHere]);
  // Until this installer hears its taken-up job itself, what went by before it listened is what
  // the shell heard: its progress and the state's status stand in for the events it missed.
  useEffect(() => {
    if (adopted.current === null || !ours.current || heardSinceAdopting.current) return;
    const shown = shellProgress === null ? null : runningPercent(shellProgress);
    setPercent(shown);
    setStatus(s.status);
    setJob({ mc, percent: shown });
  }, [shellProgress, s.status]);
  // A taken-up install whose end went by before this installer heard it: the state no longer
  // names it, so it is over; the list of installed versions says how.
  useEffect(() => {
    if (adopted.current === null || !ours.current || s.job?.number === adopted.current) return;
    adopted.current = null;
    endWithoutJob();
    readInstalledAgain().catch(() => undefined);
  }, [s.job?.number]);

  const install = async (chosenPlan: PerformancePlanPreview | null) => {
    if (working || s.busy || s.load_failed || !supported) return;
    setPlan(null);
    setInstalling(true);
    ours.current = true;
    setError("");
    setCancelled("");
    setPercent(null);
    setStatus(markText("Sürüm kuruluyor…"));
    setJob({ mc, percent: null });
    // Subscribed before the command goes: a job that ends at once sends its end before the
    // command's answer comes back.
    adopted.current = null;
    if (!(await startFollowing())) return;
    installEnd.expectAnswer();
    const reply = await run("install_version", {
      mc,
      loader,
      loaderVersion: loaderVersionOrNull,
      planId: chosenPlan ? chosenPlan.plan_id : null,
      confirmed: chosenPlan !== null,
    });
    installEnd.answered(reply?.job ?? null);
    // A refused install, or one that started no job, has no end to wait for.
    if (ours.current && (reply?.job ?? null) === null) endWithoutJob();
  };

  const onInstall = async () => {
    if (locked) return;
    setError("");
    if (loader === "Fabric" && addons.length > 0) {
      setPreviewing(true);
      try {
        const answerPlan = await invoke("preview_performance_pack", { minecraftVersion: mc, mods: addons });
        if (alive.current) setPlan(answerPlan);
      } catch (failure) {
        if (alive.current) setError(errorText(failure));
      } finally {
        if (alive.current) setPreviewing(false);
      }
      return;
    }
    install(null);
  };

  const onPlay = async () => {
    if (entry?.quick_id) {
      if (await run("select_quick", { id: entry.quick_id })) go("home");
      return;
    }
    playAfter.current = true;
    install(null);
  };

  const chooseLoader = (next: Loader) => {
    if (next !== "Fabric") setAddons([]);
    setError("");
    setLoader(next);
  };

  const availability = !supported
    ? translate("Bu Minecraft sürümü mevcut çekirdekte desteklenmiyor.")
    : checking
      ? translate("{name} uyumluluğu kontrol ediliyor…", { name: queried })
      : loaderError
        ? translate("{name} bilgisi alınamadı: {error}", { name: queried, error: translateNative(loaderError) })
        : answer && !hasVersions
          ? translate("{name} bu Minecraft sürümünü desteklemiyor.", { name: queried })
          : "";
  const alreadyInstalled = entry !== undefined && addons.length === 0;

  return (
    <div class="v-installer">
      {availability && (loader !== "Vanilla" || !supported) && (
        <p class="lbl" id="fabric-unavailable">
          {availability}
          {loaderError && (
            <button type="button" class="btn" onClick={loaderQuery.refetch}>
              {translate("Yükleyici bilgisini yeniden al")}
            </button>
          )}
        </p>
      )}
      <span class="lbl">{translate("MOD YÜKLEYİCİ")}</span>
      <div class="loader-tiles" role="group" aria-label={translate("Mod yükleyici")}>
        {LOADERS.map((candidate) => (
          <button
            type="button"
            key={candidate}
            class={candidate === loader ? "loader-tile v-loader-selected" : "loader-tile"}
            aria-pressed={candidate === loader}
            title={candidate}
            data-loader={candidate}
            disabled={working || (candidate !== "Vanilla" && !supported)}
            onClick={() => chooseLoader(candidate)}
          >
            <LoaderLogo loader={candidate} size={22} />
            <span translate={false}>{candidate}</span>
          </button>
        ))}
      </div>
      {loader !== "Vanilla" && hasVersions && (
        <>
          <span class="lbl">{translate("{name} SÜRÜMÜ", { name: loader.toLocaleUpperCase("en") })}</span>
          <Select
            id="fabric-loader-version"
            aria-label={translate("{name} sürümü", { name: loader })}
            value={loaderVersion}
            disabled={working}
            onChange={(event) => setLoaderVersion(event.target.value)}
          >
            <option value="" disabled>
              {translate("Loader sürümü seç")}
            </option>
            {answer!.versions.map((candidate) => (
              <option key={candidate.version} value={candidate.version}>
                {shownLoaderVersion(candidate.version) + (candidate.stable ? translate(" · Kararlı") : translate(" · Deneysel"))}
              </option>
            ))}
          </Select>
        </>
      )}
      {loader === "Fabric" && (
        <div class="v-addons">
          <span class="lbl">
            {translate("SÜRÜMLE BİRLİKTE KUR")} <small>{translate("İstediklerini işaretle")}</small>
          </span>
          <div class="addon-chips" role="group" aria-label={translate("Sürümle birlikte kur")}>
            {PERFORMANCE_ADDONS.map((addon) => {
              const on = addons.includes(addon.id);
              return (
                <label class={on ? "addon-chip on" : "addon-chip"} key={addon.id} title={translate(addon.description)}>
                  <Toggle
                    checked={on}
                    disabled={working}
                    aria-label={addon.name}
                    onChange={() => {
                      setAddons((chosen) => (on ? chosen.filter((id) => id !== addon.id) : [...chosen, addon.id]));
                      setPlan(null);
                      setError("");
                    }}
                  />
                  <span translate={false}>{addon.name}</span>
                </label>
              );
            })}
          </div>
          {addons.length > 0 && (
            <p class="lbl">
              {translate("Seçtiğin modlar ve gerekli bağımlılıkları Modrinth'ten bulunur. İndirmeden önce listeyi onayına sunacağız.")}
            </p>
          )}
        </div>
      )}
      {INSTALLER_RUN_LOADERS.includes(loader) && (
        <p class="lbl">{translate("Kurulum sırasında resmî kurulum adımları Java ile çalıştırılır; ilk kurulum birkaç dakika sürebilir.")}</p>
      )}
      <div class="actions v-install-actions">
        <button
          type="button"
          id="version-install"
          class="btn primary"
          disabled={working || s.busy || !supported || alreadyInstalled || loaderBlocked}
          onClick={onInstall}
        >
          {alreadyInstalled ? translate("Kuruldu ✓") : translate("Kur")}
        </button>
        {entry && (
          <button type="button" class="btn v-add v-play" disabled={working || s.busy} onClick={onPlay}>
            {translate("Oyna")}
          </button>
        )}
      </div>
      {(previewing || installing) && (
        <div class="v-install-status" role="status">
          <span>
            {previewing
              ? translate("Modrinth uyumluluğu ve bağımlılıklar kontrol ediliyor; henüz mod indirilmiyor.")
              : translateNative(status || s.status)}
          </span>
          {installing && (
            <>
              <progress aria-label={translate("Sürüm indirme ilerlemesi")} max={100} value={percent ?? undefined} />
              {percent !== null && <span class="v-install-percent">{percentText(percent)}</span>}
              <button type="button" class="btn" onClick={() => run("cancel_operation", {})}>
                {translate("Kurulumu iptal et")}
              </button>
            </>
          )}
        </div>
      )}
      {error && (
        <p class="lbl setting-warning" role="alert">
          {translateNative(error)}
        </p>
      )}
      {cancelled && !installing && (
        <p class="lbl v-install-cancelled" role="status">
          {translateNative(cancelled)}
        </p>
      )}
      {plan && (
        <Modal title={translate("Mod indirmesini onayla")} titleId="mod-consent-title" class="v-consent" onClose={() => setPlan(null)}>
          <p class="lbl">
            {`Minecraft ${plan.minecraft_version} · Fabric · Modrinth`}
            <br />
            {`${plan.mods.length} ${translate("dosya ·")} ${formatMegabytes(plan.total_size, 1, 1)}`}
          </p>
          <ul class="v-consent-list">
            {plan.mods.map((mod) => (
              <li key={mod.filename}>
                <strong>{mod.title}</strong>
                <span>{mod.dependency ? mod.version + translate(" · Gerekli bağımlılık") : mod.version}</span>
                <small>{`${mod.filename} · ${formatMegabytes(mod.size, 2, 2)}`}</small>
              </li>
            ))}
          </ul>
          {(plan.warnings ?? []).map((warning) => (
            <p class="lbl setting-warning" key={warning}>
              {translateNative(warning)}
            </p>
          ))}
          <p class="lbl">
            {translate("Bu dosyalar bu sürümün izole mods klasörüne indirilecek. SHA-1 / SHA-512 sağlama toplamları doğrulanacak.")}
          </p>
          <div class="actions">
            <button type="button" class="btn" autoFocus onClick={() => setPlan(null)}>
              {translate("İndirmeden vazgeç")}
            </button>
            <button type="button" class="btn primary" onClick={() => install(plan)}>
              {translate("Onayla ve kur")}
            </button>
          </div>
        </Modal>
      )}
    </div>
  );
}
