// @vitest-environment happy-dom
import { render } from "preact";
import { beforeEach, expect, it, vi } from "vitest";

import { answerNatively, stopAnsweringNatively, type NativeAnswer } from "../bridge/test_native";
import { DEFAULT_PREFERENCES } from "../preferences/preferences";
import { PreferencesProvider } from "../preferences/PreferencesProvider";
import { AppShell } from "../shell/AppShell";
import { commandAnswers } from "../shell/command_query";
import { FIRST_START_STATE } from "../shell/test_state";
import { EVERY_CATALOG } from "../texts/every_catalog";
import { renderRootForEachTest, root } from "../test_root";


beforeEach(() => localStorage.clear());
renderRootForEachTest(() => {
  stopAnsweringNatively();
  commandAnswers.clear();
});

function start(installed: NativeAnswer) {
  const reply = { state: FIRST_START_STATE, news: null };
  const preferences = { ...DEFAULT_PREFERENCES, language: "en" };
  answerNatively({
    read_appearance: () => [true, preferences],
    get_state: () => [true, reply],
    get_news: () => [true, { ...reply, news: [] }],
    check_java: () => [true, reply],
    listen: () => [true, 1],
    list_installed_versions: installed,
  });
  render(<PreferencesProvider>{(overlays) => <AppShell overlays={overlays} />}</PreferencesProvider>, root);
}

const line = () => root.querySelector(".hero-line")?.textContent;

// The home page's line under the game's name tells a first start from a return: with nothing
// installed there is no world to go back to.
it.each([
  ["nothing is installed yet", [true, []], "İlk maceran burada başlıyor."],
  ["a game is installed", [true, [{ mc: "1.21.4", loader: "Vanilla", loader_version: null, quick_id: "q1" }]], "Dünyana kaldığın yerden devam et."],
  ["the installed games could not be read", [false, "Kurulu sürümler okunamadı"], "Dünyana kaldığın yerden devam et."],
] as [string, [boolean, unknown], string][])("greets the player on the home page when %s", async (_, answer, greeting) => {
  start(() => answer);
  await vi.waitFor(() => expect(line()).toBe(EVERY_CATALOG.en[greeting]));
});
