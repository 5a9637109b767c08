// First, so that what the first frame waits for is asked for before the other modules run.
import { firstState, firstTexts } from "./first_requests";
import { render } from "preact";

import { watchRest } from "./appearance/rest";
import { PreferencesProvider } from "./preferences/PreferencesProvider";
import { AppShell } from "./shell/AppShell";
import { markStartup } from "./shell/startup_marks";
import "./styles.css";
import "./screens.css";

// Followed from before the first render, so that every endless animation is seen as it starts.
watchRest();

Promise.all([firstTexts, firstState]).finally(() => {
  render(<PreferencesProvider>{(overlays) => <AppShell overlays={overlays} />}</PreferencesProvider>, document.getElementById("root")!);
  markStartup("first-render");
});
