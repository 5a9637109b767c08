import { Fragment, type ComponentChildren } from "preact";
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";

import { DetailsDialog } from "../activity/DetailsDialog";
import { EMPTY_LOG, logActivity, type LogInput } from "../activity/activity_log";
import { DetailsOpener, FailureTeller } from "../activity/failure_teller";
import { belongsInLogOnly, COMMAND_FAILED_NOTICE, GENERIC_NOTICE, isCancellation } from "../activity/notices";
import { StatusStrip } from "../activity/StatusStrip";
import { Toast, type ToastMessage } from "../activity/Toast";
import { ambienceEngine } from "../appearance/ambience";
import { useWindowFocus } from "../appearance/motion";
import { ParticleField } from "../appearance/ParticleField";
import { appWindow, errorText, insideDesktopWindow, invoke, type ArgumentList } from "../bridge";
import { ClientShell } from "../client/ClientShell";
import { MusicWidget } from "../music/MusicWidget";
import { useMusicPlayback } from "../music/playback";
import { Sidebar } from "../layout/Sidebar";
import { TopBar } from "../layout/TopBar";
import { ProfileWizard } from "../profiles/ProfileWizard";
import { usePreferences } from "../preferences/context";
import { translateNative } from "../texts/native_texts";
import { markText, translate } from "../texts/translate";
import { refreshCatalog, storeCatalog } from "./catalog";
import { markOutdated } from "./command_query";
import { pageContainerKey, pageInMode } from "./navigation";
import type { HomeMode, PageKey, Run, ShellPage } from "./page_types";
import { preloadScreens } from "./lazy_screen";
import { LockRefusal } from "./LockRefusal";
import { CLIENT_SCREENS, LAUNCHER_SCREENS } from "./pages";
import { JobEndFollower } from "./job_follow";
import { outdatedBusy, noteJobEnd, replyMark } from "./reply_order";
import { closeShellEvents, shellEvents, startedShellEvents } from "./shell_events";
import { coreEventEffect, javaCheckKey, jobGame, launchTransition, type JavaFailure, type JobEnd, type JobGame } from "./shell_rules";
import { afterNextFrame, markStartup, markStartupWhenDrawn } from "./startup_marks";
import { TitleBar } from "./TitleBar";
import {
  type AppState,
  type CatalogUpdate,
  type CoreEventMessage,
  type NewsArticle,
  type StateCommandName,
  type StateReply,
} from "./types";

const TOAST_MS = 2600;
const WINDOW_FAILED = markText("Pencere işlemi tamamlanamadı.");
const NEEDS_JAVA = markText("Oyun başlatılmadı: çalışan bir Java gerekiyor.");
const FULLSCREEN_FAILED = markText("Tam ekran değiştirilemedi.");
// How many of the latest job ends the shell remembers by number.
const REMEMBERED_ENDS = 16;

function setRootAttribute(name: string, value: string) {
  document.documentElement.setAttribute(name, value);
  document.getElementById("root")?.setAttribute(name, value);
}

// Holds the launcher state the core sends, makes the start-up requests, routes between the
// pages of the two layouts, reports through the toast, the activity log and the status strip,
// and minimises and restores the window around a game.
export function AppShell({ overlays }: { overlays: ComponentChildren }) {
  const { prefs } = usePreferences();
  const desktop = insideDesktopWindow();
  const clientMode = prefs.ui_mode === "zclient";
  // The state heard before the first render, which then draws it at once.
  const [state, setState] = useState<AppState | null>(() => startedShellEvents()?.latestState() ?? null);
  const [requestedPage, setPage] = useState<PageKey>("home");
  const [homeMode, setHomeMode] = useState<HomeMode>("quick");
  const [news, setNews] = useState<NewsArticle[]>([]);
  const [lastError, setLastError] = useState("");
  // The text of the last launch stopped for want of a Java that runs: while it is the last error,
  // the strip says so and leads to Home's Java panel.
  const [javaStop, setJavaStop] = useState("");
  const [progress, setProgress] = useState<number | null>(null);
  // The game of the job a command of this page started, when it is not the chosen one, until that
  // job's end.
  const [workingOn, setWorkingOn] = useState<{ game: JobGame; job: number } | null>(null);
  const [log, setLog] = useState(EMPTY_LOG);
  const [toast, setToast] = useState<{ message: ToastMessage; visible: boolean }>({ message: { text: "", source: false }, visible: false });
  // The operation-details dialog, with the error it was opened for (empty: none, so it shows what
  // the core is doing).
  const [details, setDetails] = useState<{ error: string } | null>(null);
  const [settingsRow, setSettingsRow] = useState<string | null>(null);
  const [versionsWorking, setVersionsWorking] = useState(false);
  const [wizardOpen, setWizardOpen] = useState(false);
  const [javaFailure, setJavaFailure] = useState<JavaFailure | null>(null);
  const mounted = useRef(true);
  const javaKey = useRef("");
  // The jobs whose ends were heard, latest last: an answer that arrives after its job's end
  // starts nothing that waits for it.
  const endedJobs = useRef<number[]>([]);
  const lastRunning = useRef<boolean | null>(null);
  const minimisedByLaunch = useRef(false);
  const toastTimer = useRef<ReturnType<typeof setTimeout>>();
  const main = useRef<HTMLElement>(null);
  const latestPrefs = useRef(prefs);
  latestPrefs.current = prefs;
  const focused = useWindowFocus();
  const page = pageInMode(requestedPage, clientMode);
  useMusicPlayback(state?.running ?? false);

  const logInput = useCallback((input: LogInput) => setLog((current) => logActivity(current, input)), []);
  const appendLog = useCallback(
    (text: string, outcome: "failed" | "cancelled" | null = null) => logInput({ kind: "note", text, at: Date.now(), outcome }),
    [],
  );

  // Shows a text in the toast for 2.6 s after the last call; a source text is translated when
  // shown. A long text or one holding a path is left to the activity log.
  const showToast = useCallback((text: string, source = false) => {
    const message = belongsInLogOnly(source ? translate(text) : text) ? { text: GENERIC_NOTICE, source: true } : { text, source };
    setToast({ message, visible: true });
    clearTimeout(toastTimer.current);
    toastTimer.current = setTimeout(() => setToast((current) => ({ ...current, visible: false })), TOAST_MS);
  }, []);

  const notice = useCallback((text: string, toast?: string) => {
    showToast(toast ?? text);
    appendLog(text);
  }, []);

  // A failure the activity log already holds, told where the player looks: a cancellation and a
  // failure of what the shell did by itself as a notice, any other as the failure alert with its
  // details, whichever page is shown.
  const tellFailure = useCallback((text: string, byItself = false) => {
    if (byItself || isCancellation(text)) {
      showToast(translateNative(text));
      return;
    }
    setLastError(text);
    showToast(COMMAND_FAILED_NOTICE, true);
  }, []);

  // How a job of the core ended, told where the player looks; the log has its line already.
  const tellJobEnd = useCallback((end: JobEnd, byItself: boolean) => {
    if (end.outcome === "failed") tellFailure(end.text, byItself);
    else if (end.outcome === "cancelled") showToast(translateNative(end.text));
    else if (end.outcome === "needs_java") {
      setLastError(end.text);
      setJavaStop(end.text);
      showToast(NEEDS_JAVA, true);
    }
  }, []);

  // Every job's end is told where the player looks; the end of the shell's own Java check, which it
  // runs by itself, as a notice.
  const [javaCheck] = useState(
    () => new JobEndFollower(() => ({ own: (end) => tellJobEnd(end, true), other: (end) => tellJobEnd(end, false) })),
  );

  // Home, with its Java panel in view.
  const goJava = useCallback(() => {
    setSettingsRow(null);
    setPage("home");
    requestAnimationFrame(() => document.getElementById("java-panel")?.scrollIntoView({ block: "center" }));
  }, []);

  // The failure of a request that its view no longer shows.
  const tellLateFailure = useCallback((text: string) => {
    if (!mounted.current) return;
    appendLog(text, isCancellation(text) ? "cancelled" : "failed");
    tellFailure(text);
  }, []);

  // Takes a state answered to a command sent at the mark; one that a job end heard since has
  // outdated is read again: an answer may overtake a job's end still on its way and make a failed
  // job look done.
  const adopt = useCallback((next: AppState, mark?: number) => {
    if (!mounted.current) return;
    if (mark !== undefined && outdatedBusy(next, mark)) {
      const again = replyMark();
      invoke("get_state").then(
        (reply) => adopt(reply.state, again),
        // The state events that follow bring it up to date.
        () => undefined,
      );
      return;
    }
    setState(next);
  }, []);

  // A refusal goes to the activity log and then to the screen that shows it in place, when it
  // asked to; a cancelled operation is a plain notice; any other is the failure alert. A command
  // the player gives clears the last failure first; the shell's own start-up requests leave it,
  // as a job they started may already have failed.
  const send = useCallback(async (command: StateCommandName, args?: object, refused?: (text: string) => void, clears = true) => {
    if (clears) setLastError("");
    const mark = replyMark();
    try {
      const reply: StateReply = await invoke(command, ...([args] as ArgumentList<StateCommandName>));
      if (mounted.current) {
        const game = jobGame(command, args, reply.state);
        const job = reply.job ?? null;
        if (game && job !== null && !endedJobs.current.includes(job)) setWorkingOn({ game, job });
        adopt(reply.state, mark);
        if (reply.news !== null) setNews(reply.news);
      }
      return reply;
    } catch (failure) {
      if (mounted.current) {
        const text = errorText(failure);
        appendLog(text, isCancellation(text) ? "cancelled" : "failed");
        if (refused) refused(text);
        else tellFailure(text);
      }
      return undefined;
    }
  }, []);
  const run = useCallback((command: StateCommandName, args?: object, refused?: (text: string) => void) => send(command, args, refused), []) as Run;

  // The details of a failure a dialog shows: opened over it, as the strip lies under the dialog.
  const openDetails = useCallback((error: string) => setDetails({ error }), []);

  const go = useCallback((next: PageKey) => {
    setSettingsRow(null);
    setPage(next);
  }, []);
  // Settings, with one of its rows shown and marked.
  const goSettings = useCallback((row?: string) => {
    setSettingsRow(row ?? null);
    setPage("settings");
  }, []);
  // The profile wizard opens over the profiles page.
  const createProfile = useCallback(() => {
    setPage("profiles");
    setWizardOpen(true);
  }, []);

  useEffect(() => {
    const onState = (next: AppState) => setState(next);
    const onCatalog = (payload: CatalogUpdate) => {
      storeCatalog(payload.versions);
      if (typeof payload.warning === "string" && payload.warning !== "") showToast(translateNative(payload.warning));
    };
    const onCoreEvent = (message: CoreEventMessage) => {
      const effect = coreEventEffect(message);
      const job = message.job ?? null;
      if (effect.log !== undefined) logInput({ kind: "status", text: effect.log, job, at: Date.now() });
      if (effect.ended !== undefined) {
        noteJobEnd();
        if (job !== null) endedJobs.current = [...endedJobs.current.slice(-(REMEMBERED_ENDS - 1)), job];
        setWorkingOn((current) => (current && current.job === job ? null : current));
        // A job of the core that ends may have installed or removed game versions.
        markOutdated("list_installed_versions");
        logInput({ kind: "ended", end: effect.ended, job, at: Date.now() });
        // A job ends after its command was answered: its failure is told as the command's is,
        // and the failure of the shell's own Java check as a notice.
        javaCheck.hear(effect.ended, job);
      }
      if (effect.java !== undefined) setJavaFailure(effect.java);
      if (effect.progress !== undefined) setProgress(effect.progress);
      if (effect.news !== undefined) setNews(effect.news);
    };
    // The subscriptions the page's script asked for (main.tsx), or new ones.
    const events = shellEvents();
    events.attach({ core: onCoreEvent, state: onState, catalog: onCatalog });
    const start = async () => {
      await events.subscribed;
      if (!mounted.current) return;
      markStartup("subscribed");
      const reply = await send("get_state", {}, undefined, false);
      markStartup("state-answered");
      if (!mounted.current || !reply || reply.state.load_failed) return;
      refreshCatalog().catch(() => undefined);
      await send("list_versions", { refresh: false }, undefined, false);
      if (mounted.current) await send("get_news", { refresh: false }, undefined, false);
    };
    start().catch((failure: unknown) => mounted.current && setLastError(errorText(failure)));
    return () => {
      mounted.current = false;
      closeShellEvents(events);
      clearTimeout(toastTimer.current);
      ambienceEngine.stop();
    };
  }, []);

  // The Java check, once for every combination of profile, version and Java path. It runs by
  // itself, so its failure is a notice, not the alert of a command the player gave.
  useEffect(() => {
    const key = state ? javaCheckKey(state, versionsWorking) : null;
    if (key === null || key === javaKey.current) return;
    javaKey.current = key;
    const mark = replyMark();
    javaCheck.expectAnswer();
    invoke("check_java").then(
      (reply) => {
        // A check that started no job has no end to wait for.
        javaCheck.answered(reply.job ?? null);
        adopt(reply.state, mark);
      },
      (failure: unknown) => {
        javaCheck.stop();
        if (!mounted.current) return;
        const text = errorText(failure);
        appendLog(text, "failed");
        tellFailure(text, true);
      },
    );
  }, [state, versionsWorking]);

  useEffect(() => {
    if (!state) return;
    if (state.quick_profile) setHomeMode("quick");
    else if (state.profiles.some((profile) => profile.id === state.selected_profile)) setHomeMode("profile");
  }, [state ? state.selected_profile : undefined]);

  // Home when a game starts, and the window minimised and restored around it as chosen.
  useEffect(() => {
    if (!state) return;
    setRootAttribute("data-running", String(state.running));
    const change = launchTransition(lastRunning.current, state.running);
    lastRunning.current = state.running;
    const chosen = latestPrefs.current;
    if (change === "started") {
      if (chosen.home_on_launch) setPage("home");
      if (desktop && chosen.launch_behavior === "minimize") {
        minimisedByLaunch.current = true;
        appWindow.minimize().catch(() => undefined);
      }
    } else if (change === "ended" && desktop && minimisedByLaunch.current) {
      minimisedByLaunch.current = false;
      if (chosen.restore_on_exit) {
        appWindow
          .unminimize()
          .then(() => appWindow.setFocus())
          .catch(() => undefined);
      }
    }
  }, [state ? state.running : undefined]);

  // Before the new page is first drawn: its accent colour comes from this attribute, and a frame
  // drawn with the previous page's colour and scroll position would be drawn again at once.
  useLayoutEffect(() => {
    if (page !== requestedPage) setPage(page);
    main.current?.scrollTo?.(0, 0);
    setRootAttribute("data-page", page);
  }, [page]);

  useEffect(() => setRootAttribute("data-focused", String(focused)), [focused]);

  // The first frame of Home drawn with the player's records: counted from the moment its content
  // is in the document, before that frame is drawn (an effect runs only after it was).
  const homeWithState = state !== null && page === "home";
  useLayoutEffect(() => {
    if (homeWithState) markStartupWhenDrawn("first-home-frame");
  }, [homeWithState]);
  // The other screens' parts, fetched once the first frame with the player's state is on the
  // screen: an effect runs as soon as that frame is painted, and the parts' scripts, compiled as
  // they arrive, would hold the next frame back by their whole parse.
  const drawnWithState = state !== null;
  useEffect(() => {
    if (drawnWithState) return afterNextFrame(preloadScreens);
  }, [drawnWithState]);

  useEffect(() => {
    if (!desktop) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "F11") return;
      event.preventDefault();
      appWindow
        .isFullscreen()
        .then((fullscreen) => appWindow.setFullscreen(!fullscreen))
        .catch(() => showToast(FULLSCREEN_FAILED, true));
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  // The data folder's lock was refused (another launcher has the folder, or its file system makes
  // no file locks): every action here would fail, so none is offered.
  if (state?.lock_refusal) return <LockRefusal refusal={state.lock_refusal} status={state.status} desktop={desktop} />;

  const pageContext: ShellPage | null = state && {
    s: state,
    run,
    go,
    notice,
    log: log.lines,
    news,
    progress,
    homeMode,
    setHomeMode,
    onWorking: setVersionsWorking,
    onState: adopt,
    goSettings,
    settingsRow,
    create: createProfile,
    javaFailure,
  };
  const screens = clientMode ? CLIENT_SCREENS : LAUNCHER_SCREENS;
  const screen = screens[page];
  const content = pageContext && (
    <div class={clientMode ? "page zc-page" : "page"} id="pg" key={pageContainerKey(page, pageContext.s.selected_profile)}>
      {screen?.(pageContext)}
    </div>
  );
  const skeleton = (
    <div class="empty startup-skeleton" role="status">
      {lastError ? translateNative(lastError) : translate("Launcher kayıtları yükleniyor…")}
    </div>
  );
  const statusStrip = (
    <StatusStrip
      state={state}
      game={workingOn?.game ?? null}
      progress={progress}
      lastError={lastError}
      needsJava={lastError !== "" && lastError === javaStop}
      onJava={goJava}
      onCancel={() => run("cancel_operation", {})}
      onDetails={() => setDetails({ error: lastError })}
      onDismissError={() => setLastError("")}
    />
  );
  const layout = clientMode ? (
    <ClientShell s={state} run={run} page={page} go={go} mainRef={main} statusStrip={statusStrip}>
      {content ?? skeleton}
    </ClientShell>
  ) : (
    <>
      <div class="glow g1" aria-hidden="true" />
      <div class="glow g2" aria-hidden="true" />
      <ParticleField page={page} running={state?.running ?? false} />
      <div class="app">
        <Sidebar page={page} go={go} state={state} homeMode={homeMode} createProfile={createProfile} />
        <main id="main" ref={main}>
          {pageContext && <TopBar page={page} state={pageContext.s} run={run} go={go} />}
          <MusicWidget />
          {content ?? skeleton}
          {statusStrip}
        </main>
      </div>
    </>
  );
  const everything = (
    <FailureTeller.Provider value={tellLateFailure}>
      <DetailsOpener.Provider value={openDetails}>
        {layout}
        {wizardOpen && state && !clientMode && <ProfileWizard s={state} run={run} onClose={() => setWizardOpen(false)} />}
        {details && (
          <DetailsDialog
            error={details.error}
            status={state?.status ?? ""}
            onClose={() => setDetails(null)}
            onActivity={() => {
              setDetails(null);
              go("activity");
            }}
          />
        )}
        <Toast
          message={toast.message}
          visible={toast.visible}
          raised={lastError !== ""}
          onClose={() => {
            clearTimeout(toastTimer.current);
            setToast((current) => ({ ...current, visible: false }));
          }}
        />
        {/* Keyed, so that a switch of the layout never takes the overlays' place and draws them
            anew: the start's splash would play again and the portal restart under the switch. */}
        <Fragment key="overlays">{overlays}</Fragment>
      </DetailsOpener.Provider>
    </FailureTeller.Provider>
  );
  if (!desktop) return <div class="browser-shell">{everything}</div>;
  return (
    <div class="desktop-shell">
      <TitleBar clientMode={clientMode} onFailure={() => showToast(WINDOW_FAILED, true)} />
      <div class="prototype-viewport">{everything}</div>
    </div>
  );
}
