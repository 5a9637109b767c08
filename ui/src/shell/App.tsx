import { useEffect, useState } from "preact/hooks";

import { errorText, insideDesktopWindow, invoke, listen, type Unlisten } from "../bridge";
import { appWindow } from "../bridge";
import { StatePanel } from "./StatePanel";
import { TitleBar } from "./TitleBar";
import { catalogEvent, coreEvent, stateEvent, type AppState, type CoreEventMessage, type StateReply } from "./types";

// The first page: subscribes to the core's events, asks for the state and shows it, with the
// time the state command took to come back and the last core event; then asks for the news, as
// the shell's start-up does.
export function App() {
  const [state, setState] = useState<AppState | null>(null);
  const [lastEvent, setLastEvent] = useState<CoreEventMessage | null>(null);
  const [lastError, setLastError] = useState("");
  const [roundTrip, setRoundTrip] = useState<number | null>(null);
  const [notice, setNotice] = useState("");

  useEffect(() => {
    let mounted = true;
    const subscriptions: Unlisten[] = [];
    const subscribe = async <T,>(event: string, handler: (payload: T) => void) => {
      const unlisten = await listen<T>(event, ({ payload }) => mounted && handler(payload));
      if (mounted) {
        subscriptions.push(unlisten);
      } else {
        unlisten();
      }
      return mounted;
    };
    const start = async () => {
      let firstState = true;
      const subscribed =
        (await subscribe<AppState>(stateEvent, (next) => {
          if (firstState) performance.mark("zenvar:first-state-event");
          firstState = false;
          setState(next);
        })) &&
        (await subscribe<unknown>(catalogEvent, () => undefined)) &&
        (await subscribe<CoreEventMessage>(coreEvent, setLastEvent));
      if (!subscribed) return;
      const sent = performance.now();
      const reply = await invoke<StateReply>("get_state");
      if (!mounted) return;
      setRoundTrip(performance.now() - sent);
      setState(reply.state);
      if (reply.state.load_failed) return;
      const news = await invoke<StateReply>("get_news", { refresh: false });
      if (mounted) setState(news.state);
    };
    start().catch((error) => mounted && setLastError(errorText(error)));
    return () => {
      mounted = false;
      subscriptions.forEach((unlisten) => unlisten());
    };
  }, []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "F11") return;
      event.preventDefault();
      appWindow
        .isFullscreen()
        .then((fullscreen) => appWindow.setFullscreen(!fullscreen))
        .catch(() => setNotice("Tam ekran değiştirilemedi."));
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const desktop = insideDesktopWindow();
  return (
    <div class={desktop ? "desktop-shell" : "browser-shell"}>
      {desktop && <TitleBar onFailure={setNotice} />}
      <main id="main">
        <h1>ZenvarLauncher</h1>
        {state ? (
          <StatePanel state={state} lastEvent={lastEvent} />
        ) : (
          <div class="empty startup-skeleton" role="status">
            {lastError || "Launcher kayıtları yükleniyor…"}
          </div>
        )}
        {roundTrip !== null && (
          <p class="round-trip" id="round-trip" data-milliseconds={Math.round(roundTrip)}>
            <span>get_state</span> <span>{`${roundTrip.toFixed(1)} ms`}</span>
          </p>
        )}
        {notice && (
          <p class="notice" role="alert" id="notice">
            {notice}
          </p>
        )}
      </main>
    </div>
  );
}
