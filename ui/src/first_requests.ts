import { insideDesktopWindow } from "./bridge";
import { storedPreferences } from "./preferences/stored";
import { shellEvents } from "./shell/shell_events";
import { markStartup } from "./shell/startup_marks";
import { detectLanguage } from "./texts/languages";
import { loadLanguage } from "./texts/translate";

// What the first frame waits for, asked for by the first module that the page's script imports:
// the first language's table and the player's state are on their way while the rest of the
// page's modules are evaluated, rather than from the end of them.
markStartup("page-script");

// The first screen is drawn in its language at once: that language's table is fetched first.
const firstLanguage = storedPreferences().language ?? detectLanguage();
export const firstTexts = loadLanguage(firstLanguage)
  .catch((failure: unknown) => console.error(failure))
  .finally(() => markStartup("texts-ready"));

// The player's state is asked for meanwhile: the first frame is drawn with it when it comes
// within a moment, rather than an empty shell drawn first and Home with the state a frame later.
// A core slower than that leaves the shell drawn without it, to fill when the state comes.
const STATE_WAIT_MS = 300;
export const firstState = insideDesktopWindow() ? shellEvents().firstState(STATE_WAIT_MS) : Promise.resolve();
