import { render } from "preact";

import { watchRest } from "./appearance/rest";
import { PreferencesProvider } from "./preferences/PreferencesProvider";
import { storedPreferences } from "./preferences/stored";
import { AppShell } from "./shell/AppShell";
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

loadLanguage(firstLanguage)
  .catch((failure: unknown) => console.error(failure))
  .finally(() => {
    markStartup("texts-ready");
    render(<PreferencesProvider>{(overlays) => <AppShell overlays={overlays} />}</PreferencesProvider>, document.getElementById("root")!);
    markStartup("first-render");
  });
