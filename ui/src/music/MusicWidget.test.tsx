// @vitest-environment happy-dom
import { render } from "preact";
import { useState } from "preact/hooks";
import { act } from "preact/test-utils";
import { beforeEach, describe, expect, it, vi } from "vitest";

import { watchRest } from "../appearance/rest";

import { answerNatively, stopAnsweringNatively, type NativeAnswer, type SentCommand } from "../bridge/test_native";
import { PreferencesContext } from "../preferences/context";
import { DEFAULT_PREFERENCES, type Preferences } from "../preferences/preferences";
import { MusicButton } from "./MusicButton";
import { MusicCompact } from "./MusicCompact";
import { MusicSettings } from "./MusicSettings";
import { MusicWidget } from "./MusicWidget";
import { useMusicPlayback } from "./playback";
import { useTicking } from "./SpotifyTab";
import { renderRootForEachTest, root } from "../test_root";

let sent: SentCommand[];
let latest: Preferences;

function native(answers: Record<string, NativeAnswer>) {
  sent = answerNatively(answers);
}

function Playback() {
  useMusicPlayback(false);
  return null;
}

// The player as the shell places it (the note and the folded player in the title bar, the open
// one under the top bar) with the settings, on preferences that change as the player changes them.
function Player({ music }: { music: Partial<Preferences["music"]> }) {
  const [prefs, setPrefs] = useState<Preferences>({ ...DEFAULT_PREFERENCES, music: { ...DEFAULT_PREFERENCES.music, ...music } });
  latest = prefs;
  const update = (patch: Partial<Preferences>) => setPrefs((current) => ({ ...current, ...patch }));
  return (
    <PreferencesContext.Provider value={{ prefs, update, open: () => undefined, preview: () => undefined, error: "", language: "tr", switchUi: () => undefined }}>
      <Playback />
      <header class="title-bar">
        <MusicCompact />
        <MusicButton />
      </header>
      <main>
        <MusicWidget />
      </main>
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

beforeEach(() => localStorage.clear());
renderRootForEachTest(stopAnsweringNatively);

describe("the music player", () => {
  it("starts closed, opens under the top bar from the note, folds into the title bar and closes", async () => {
    native({ spotify_status: () => [true, { connected: false, name: null, redirect_uri: "" }] });
    render(<Player music={{}} />, root);
    expect(root.querySelector(".music-player")).toBeNull();
    const note = root.querySelector<HTMLButtonElement>(".window-music")!;
    expect(note.getAttribute("aria-label")).toBe("Müzik çaları aç");
    expect(root.querySelector<HTMLInputElement>('[data-music="widget"] input')!.checked).toBe(false);
    note.click();
    await vi.waitFor(() => expect(root.querySelector("main .music-player.docked .mp-empty")).not.toBeNull());
    expect(root.querySelector(".music-player .mp-empty")!.textContent).toContain("Launcher müzikleri yakında");
    expect(latest.music).toMatchObject({ widget: true, compact: false });
    root.querySelector<HTMLButtonElement>('[aria-label="Müzik çaları küçült"]')!.click();
    await vi.waitFor(() => expect(root.querySelector(".title-bar .music-player.compact")).not.toBeNull());
    expect(root.querySelector("main .music-player")).toBeNull();
    expect(root.querySelector(".music-player.compact")!.textContent).toContain("ZenvarLauncher Radio");
    root.querySelector<HTMLButtonElement>(".music-player .mp-close")!.click();
    await vi.waitFor(() => expect(root.querySelector(".music-player")).toBeNull());
    expect(note.getAttribute("aria-label")).toBe("Müzik çaları aç");
    note.click();
    await vi.waitFor(() => expect(root.querySelector("main .music-player.docked")).not.toBeNull());
    expect(root.querySelector<HTMLInputElement>('[data-music="widget"] input')!.checked).toBe(true);
  });

  it("opens as a dialog in a small window, and Escape folds it into the title bar", async () => {
    native({ spotify_status: () => [true, { connected: false, name: null, redirect_uri: "" }] });
    const wide = { width: window.innerWidth, height: window.innerHeight };
    window.happyDOM.setViewport({ width: 600, height: 500 });
    try {
      render(<Player music={{ widget: true }} />, root);
      await vi.waitFor(() => expect(root.querySelector<HTMLDialogElement>("dialog.music-dialog")?.open).toBe(true));
      expect(root.querySelector("dialog.music-dialog .music-player.dialog")).not.toBeNull();
      expect(root.querySelector(".music-player.docked")).toBeNull();
      root.querySelector("dialog.music-dialog")!.dispatchEvent(new Event("cancel", { cancelable: true }));
      await vi.waitFor(() => expect(root.querySelector(".title-bar .music-player.compact")).not.toBeNull());
      expect(root.querySelector("dialog.music-dialog")).toBeNull();
      expect(latest.music).toMatchObject({ widget: true, compact: true });
    } finally {
      window.happyDOM.setViewport(wide);
    }
  });

  it("shows what Spotify plays with its controls, and sends them as the service's actions", async () => {
    native({
      spotify_status: () => [true, { connected: true, name: "Ayna Dinleyici", redirect_uri: "http://127.0.0.1:43821/callback" }],
      spotify_now_playing: () => [true, record],
      spotify_control: () => [true, null],
      mods_fetch_image: () => [false, "mods_fetch_image?"],
    });
    render(<Player music={{ source: "spotify", widget: true }} />, root);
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

describe("the Spotify tab's clock", () => {
  it("redraws every half second only while the window does not rest, and at once when the rest ends", async () => {
    vi.useFakeTimers();
    vi.spyOn(document, "hasFocus").mockReturnValue(true);
    const stopWatching = watchRest();
    let draws = 0;
    function Clock() {
      useTicking(true);
      draws += 1;
      return null;
    }
    try {
      await act(() => render(<Clock />, root));
      const pass = async (ms: number) => {
        for (let step = 0; step < ms / 500; step += 1) await act(() => vi.advanceTimersByTime(500));
      };
      const drawn = () => {
        const count = draws;
        draws = 0;
        return count;
      };
      drawn();
      await pass(2_000);
      expect(drawn()).toBe(4);
      await act(() => window.dispatchEvent(new Event("blur")));
      drawn();
      await pass(10_000);
      expect(drawn()).toBe(0);
      await act(() => window.dispatchEvent(new Event("focus")));
      expect(drawn()).toBeGreaterThan(0);
      await pass(1_000);
      expect(drawn()).toBe(2);
    } finally {
      stopWatching();
      vi.useRealTimers();
      vi.restoreAllMocks();
    }
  });
});
