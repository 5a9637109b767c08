// @vitest-environment happy-dom
import { render } from "preact";
import { useState } from "preact/hooks";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { answerNatively, stopAnsweringNatively, type NativeAnswer, type SentCommand } from "../bridge/test_native";
import { PreferencesContext } from "../preferences/context";
import { DEFAULT_PREFERENCES, type Preferences } from "../preferences/preferences";
import { MusicButton } from "./MusicButton";
import { MusicSettings } from "./MusicSettings";
import { MusicWidget } from "./MusicWidget";

let root: HTMLElement;
let sent: SentCommand[];
let latest: Preferences;

function native(answers: Record<string, NativeAnswer>) {
  sent = answerNatively(answers);
}

// The player with preferences that change as the player changes them.
function Player({ music }: { music: Partial<Preferences["music"]> }) {
  const [prefs, setPrefs] = useState<Preferences>({ ...DEFAULT_PREFERENCES, music: { ...DEFAULT_PREFERENCES.music, ...music } });
  latest = prefs;
  const update = (patch: Partial<Preferences>) => setPrefs((current) => ({ ...current, ...patch }));
  return (
    <PreferencesContext.Provider value={{ prefs, update, open: () => undefined, preview: () => undefined, error: "", language: "tr", switchUi: () => undefined }}>
      <MusicButton />
      <MusicWidget running={false} />
      <MusicSettings />
    </PreferencesContext.Provider>
  );
}

const record = {
  title: "Ayna Parçası",
  artists: "Ayna Dinleyici",
  album: "Ayna",
  image: null,
  url: "https://open.spotify.com/track/ayna",
  duration_ms: 180_000,
  progress_ms: 60_000,
  is_playing: true,
  shuffle: false,
  device: "Masaüstü",
  volume: 40,
};

beforeEach(() => {
  localStorage.clear();
  root = document.createElement("div");
  document.body.appendChild(root);
});

afterEach(() => {
  render(null, root);
  root.remove();
  stopAnsweringNatively();
});

describe("the music player", () => {
  it("says the launcher's tracks are coming, and folds, closes and reopens from the title bar", async () => {
    native({ spotify_status: () => [true, { connected: false, name: null, redirect_uri: "" }] });
    render(<Player music={{}} />, root);
    expect(root.querySelector(".music-player .mp-empty")!.textContent).toContain("Launcher müzikleri yakında");
    root.querySelector<HTMLButtonElement>('[aria-label="Müzik çaları küçült"]')!.click();
    await vi.waitFor(() => expect(root.querySelector(".music-player.compact")).not.toBeNull());
    expect(root.querySelector(".music-player.compact")!.textContent).toContain("ZenvarLauncher Radio");
    root.querySelector<HTMLButtonElement>(".music-player .mp-close")!.click();
    await vi.waitFor(() => expect(root.querySelector(".music-player")).toBeNull());
    const note = root.querySelector<HTMLButtonElement>(".window-music")!;
    expect(note.getAttribute("aria-label")).toBe("Müzik çaları aç");
    expect(root.querySelector<HTMLInputElement>('[data-music="widget"] input')!.checked).toBe(false);
    note.click();
    await vi.waitFor(() => expect(root.querySelector(".music-player:not(.compact)")).not.toBeNull());
    expect(latest.music).toMatchObject({ widget: true, compact: false });
  });

  it("shows what Spotify plays with its controls, and sends them as the service's actions", async () => {
    native({
      spotify_status: () => [true, { connected: true, name: "Ayna Dinleyici", redirect_uri: "http://127.0.0.1:43821/callback" }],
      spotify_now_playing: () => [true, record],
      spotify_control: () => [true, null],
      mods_fetch_image: () => [false, "mods_fetch_image?"],
    });
    render(<Player music={{ source: "spotify" }} />, root);
    await vi.waitFor(() => expect(root.querySelector(".mp-spotify-now")).not.toBeNull());
    const now = root.querySelector(".mp-spotify-now")!;
    expect(now.textContent).toContain("Ayna Parçası");
    expect(now.textContent).toContain("Masaüstü");
    expect(root.querySelector(".mp-spotify-foot")!.textContent).toContain("Ayna Dinleyici");
    now.querySelector<HTMLButtonElement>('[aria-label="Duraklat"]')!.click();
    now.querySelector<HTMLButtonElement>('[aria-label="Karışık çal"]')!.click();
    await vi.waitFor(() => expect(sent.filter((message) => message.cmd === "spotify_control")).toHaveLength(2));
    expect(sent.filter((message) => message.cmd === "spotify_control").map((message) => message.args)).toEqual([
      { action: "pause", value: null },
      { action: "shuffle", value: 1 },
    ]);
  });
});
