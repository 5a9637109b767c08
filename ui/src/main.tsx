import { render } from "preact";

import { watchRest } from "./appearance/rest";
import { insideDesktopWindow } from "./bridge";
import { PreferencesProvider } from "./preferences/PreferencesProvider";
import { storedPreferences } from "./preferences/stored";
import { AppShell } from "./shell/AppShell";
import { shellEvents } from "./shell/shell_events";
import { markStartup } from "./shell/startup_marks";
import { detectLanguage } from "./texts/languages";
import { loadLanguage } from "./texts/translate";
import "./styles.css";
import "./screens.css";

markStartup("page-script");

// Followed from before the first render, so that every endless animation is seen as it starts.
watchRest();

// The first screen is drawn in its language at once: that language's table is fetched first.
const firstLanguage = storedPreferences().language ?? detectLanguage();
const texts = loadLanguage(firstLanguage)
  .catch((failure: unknown) => console.error(failure))
  .finally(() => markStartup("texts-ready"));

// The player's state is asked for meanwhile: the first frame is drawn with it when it comes
// within a moment, rather than an empty shell drawn first and Home with the state a frame later.
// A core slower than that leaves the shell drawn without it, to fill when the state comes.
const STATE_WAIT_MS = 300;
const state = insideDesktopWindow() ? shellEvents().firstState(STATE_WAIT_MS) : Promise.resolve();

Promise.all([texts, state]).finally(() => {
  render(<PreferencesProvider>{(overlays) => <AppShell overlays={overlays} />}</PreferencesProvider>, document.getElementById("root")!);
  markStartup("first-render");
});
