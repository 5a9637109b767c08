import type { ComponentChildren } from "preact";
import { useCallback, useEffect, useRef, useState } from "preact/hooks";

import { ambienceEngine } from "../appearance/ambience";
import { AppearancePanel } from "../appearance/AppearancePanel";
import { applyPreferences } from "../appearance/apply";
import { systemWantsReducedMotion } from "../appearance/motion";
import { Splash } from "../appearance/Splash";
import { UiPortal } from "../appearance/UiPortal";
import { errorText, insideDesktopWindow, invoke } from "../bridge";
import { Modal } from "../controls/Modal";
import { detectLanguage, type LanguageCode } from "../texts/languages";
import { isLanguageLoaded, loadLanguage, setCurrentLanguage, translate } from "../texts/translate";
import { PreferencesContext, type Point } from "./context";
import { LanguageChoice } from "./LanguageChoice";
import { normalizePreferences, withStartupUi, type Preferences, type UiMode } from "./preferences";
import { StartupQuestion } from "./StartupQuestion";
import { storedPreferences } from "./stored";

const PORTAL_SWITCH_MS = 760;
const PORTAL_END_MS = 1750;

interface PortalRun {
  target: UiMode;
  x: number;
  y: number;
  id: number;
}

// Owns the player's preferences and everything drawn from them: the display language, the
// splash, the appearance drawer, the first start's language choice and the switch between the
// two interfaces. The children get the overlays to place above their layout.
export function PreferencesProvider({ children }: { children: (overlays: ComponentChildren) => ComponentChildren }) {
  const desktop = insideDesktopWindow();
  const [prefs, setPrefs] = useState<Preferences>(storedPreferences);
  const newest = useRef(prefs);
  const [ready, setReady] = useState(!desktop);
  const [detected, setDetected] = useState<LanguageCode>(() => detectLanguage());
  const [drawerOpen, setDrawerOpen] = useState(false);
  const [error, setError] = useState("");
  const [splash, setSplash] = useState(0);
  const editGeneration = useRef(0);
  const saves = useRef<Promise<void>>(Promise.resolve());
  const [portal, setPortal] = useState<PortalRun | null>(null);
  const switching = useRef(false);
  const [question, setQuestion] = useState(false);
  const mounted = useRef(true);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  const [, setLoadedLanguages] = useState(0);

  const replace = (next: Preferences) => {
    newest.current = next;
    setPrefs(next);
  };
  const later = (delay: number, task: () => void) => {
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      if (mounted.current) task();
    }, delay);
    timers.current.add(timer);
  };

  // The display language, shown once its table is at hand; until then the last one shown stays.
  const display = prefs.language ?? detected;
  const shown = useRef<LanguageCode>("tr");
  if (isLanguageLoaded(display)) shown.current = display;
  const language = shown.current;
  setCurrentLanguage(language);
  document.documentElement.lang = language;
  // Asked whenever another language is shown than the one chosen, even when its table has arrived
  // since this render (another load of it may have ended meanwhile): the redraw shows it.
  useEffect(() => {
    if (shown.current === display) return;
    loadLanguage(display).then(
      () => mounted.current && setLoadedLanguages((count) => count + 1),
      (failure: unknown) => console.error(failure),
    );
  }, [display]);

  useEffect(() => {
    applyPreferences(prefs);
    ambienceEngine.configure(prefs.ambience);
  }, [prefs]);

  const update = useCallback((patch: Partial<Preferences>) => {
    editGeneration.current += 1;
    const next = { ...newest.current, ...patch };
    replace(next);
    setError("");
    if (!desktop) return;
    // One save at a time, in the order of the changes, each with the whole record.
    saves.current = saves.current
      .then(() => invoke("save_appearance", { preferences: next }))
      .then(
        () => undefined,
        (failure: unknown) => {
          if (mounted.current) setError(errorText(failure));
        },
      );
  }, []);

  useEffect(() => {
    if (prefs.splash && prefs.animations && !systemWantsReducedMotion()) setSplash(1);
    if (desktop) {
      const sentAt = editGeneration.current;
      invoke("read_appearance")
        .then(
          (answer) => {
            const file = normalizePreferences(answer);
            // A change made meanwhile wins over the file's older record.
            if (!file || !mounted.current || editGeneration.current !== sentAt) return;
            const currentLanguage = newest.current.language;
            if (file.language === null && currentLanguage !== null) {
              invoke("save_appearance", { preferences: { ...file, language: currentLanguage } }).catch(() => undefined);
              replace(withStartupUi({ ...file, language: currentLanguage }));
            } else {
              replace(withStartupUi(file));
            }
          },
          (failure: unknown) => mounted.current && setError(errorText(failure)),
        )
        .finally(() => mounted.current && setReady(true));
    }
    return () => {
      mounted.current = false;
      for (const timer of timers.current) clearTimeout(timer);
    };
  }, []);

  const switchUi = useCallback((target: UiMode, point?: Point) => {
    const current = newest.current;
    if (switching.current || current.ui_mode === target) return;
    const questionDue = target === "zclient" && current.startup_ui === null;
    if (!current.animations || systemWantsReducedMotion()) {
      update({ ui_mode: target });
      if (questionDue) setQuestion(true);
      return;
    }
    switching.current = true;
    setPortal({ target, x: point?.x ?? innerWidth / 2, y: point?.y ?? innerHeight / 2, id: Date.now() });
    later(PORTAL_SWITCH_MS, () => update({ ui_mode: target }));
    later(PORTAL_END_MS, () => {
      setPortal(null);
      switching.current = false;
      if (questionDue) setQuestion(true);
    });
  }, []);

  const context = {
    prefs,
    update,
    open: () => setDrawerOpen(true),
    preview: () => setSplash((count) => count + 1),
    error,
    language,
    switchUi,
  };
  const overlays = (
    <>
      {ready && prefs.language === null && (
        <LanguageChoice selected={detected} onPick={setDetected} onContinue={() => update({ language: detected })} />
      )}
      {drawerOpen && (
        <Modal title={translate("Görünüm")} class="appearance-drawer" onClose={() => setDrawerOpen(false)}>
          <AppearancePanel inDrawer />
        </Modal>
      )}
      <Splash counter={splash} clientMode={prefs.ui_mode === "zclient"} />
      {portal && <UiPortal key={portal.id} target={portal.target} x={portal.x} y={portal.y} />}
      {question && !portal && <StartupQuestion onDone={() => setQuestion(false)} />}
    </>
  );
  return <PreferencesContext.Provider value={context}>{children(overlays)}</PreferencesContext.Provider>;
}
