// @vitest-environment happy-dom
import { render } from "preact";
import { afterEach, beforeAll, expect, it, vi } from "vitest";

import { answerNatively, stopAnsweringNatively } from "../bridge/test_native";
import { FIRST_START_STATE } from "../shell/test_state";
import type { AppState } from "../shell/types";
import { EVERY_CATALOG } from "../texts/every_catalog";
import { fillPlaceholders, loadLanguage, setCurrentLanguage } from "../texts/translate";
import { VersionInstaller } from "./VersionInstaller";

const state: AppState = { ...FIRST_START_STATE, versions: [{ id: "1.20.1", url: "", sha1: "", type: "release" }] };
const address = "https://meta.quiltmc.org/v3/versions/loader/1.20.1";
let root: HTMLElement;

beforeAll(() => loadLanguage("ru"));

afterEach(() => {
  render(null, root);
  root.remove();
  stopAnsweringNatively();
  setCurrentLanguage("tr");
});

// The loader service's failure is the native side's text inside a sentence of the installer's
// own: both are shown in the player's language, the address as it came.
it("shows why a loader's versions could not be read in the player's language, the cause included", async () => {
  setCurrentLanguage("ru");
  answerNatively({ list_loader_versions: () => [false, `Sunucu HTTP 404 Not Found yanıtı verdi (${address})`] });
  root = document.createElement("div");
  document.body.appendChild(root);
  render(
    <VersionInstaller s={state} run={vi.fn()} go={vi.fn()} mc="1.20.1" supported installed={[]} working={false} setWorking={vi.fn()} setJob={vi.fn()} readInstalled={async () => undefined} />,
    root,
  );
  root.querySelector<HTMLElement>('[data-loader="Quilt"]')!.click();
  const russian = EVERY_CATALOG.ru;
  const cause = fillPlaceholders(russian["Sunucu HTTP {error} yanıtı verdi ({address})"], { error: "404 Not Found", address });
  const shown = fillPlaceholders(russian["{name} bilgisi alınamadı: {error}"], { name: "Quilt", error: cause });
  await vi.waitFor(() => expect(root.querySelector("#fabric-unavailable")?.firstChild?.textContent).toBe(shown));
});
