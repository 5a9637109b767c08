// @vitest-environment happy-dom
import { render } from "preact";
import { beforeEach, describe, expect, it, vi } from "vitest";

import { PREFERENCES_STORAGE_KEY } from "../appearance/apply";
import type { TranslatedLanguage } from "../texts/languages";
import { loadLanguage } from "../texts/translate";
import { usePreferences } from "./context";
import { PreferencesProvider } from "./PreferencesProvider";
import { renderRootForEachTest, root } from "../test_root";

// Polish's table arrives only when the test says so, at once; every other one as usual.
const polish = vi.hoisted(() => ({ arrive: () => undefined as void }));
vi.mock("../texts/tables", async (original) => {
  const tables = await original<typeof import("../texts/tables")>();
  const table = await tables.loadCatalog("pl");
  return {
    loadCatalog: (language: TranslatedLanguage) =>
      language !== "pl" ? tables.loadCatalog(language) : new Promise((resolve) => (polish.arrive = () => resolve(table))),
  };
});

let choose: (language: "pl") => void = () => undefined;

function Chooser() {
  const { update } = usePreferences();
  choose = (language) => update({ language });
  return null;
}

beforeEach(() => {
  localStorage.clear();
  localStorage.setItem(PREFERENCES_STORAGE_KEY, JSON.stringify({ skin: "zenvar", language: "en" }));
});
renderRootForEachTest();

describe("a language change", () => {
  it("is shown when the table arrives from an earlier load between the change and the provider's own request", async () => {
    render(<PreferencesProvider>{() => <Chooser />}</PreferencesProvider>, root);
    await vi.waitFor(() => expect(document.documentElement.lang).toBe("en"));
    const earlier = loadLanguage("pl");
    choose("pl");
    // The change has been drawn without its table; the table arrives before the provider's effects run.
    await Promise.resolve();
    polish.arrive();
    await earlier;
    await vi.waitFor(() => expect(document.documentElement.lang).toBe("pl"));
  });
});
