// @vitest-environment happy-dom
import { render } from "preact";
import { describe, expect, it, vi } from "vitest";

import { sentCommand, type PostedMessage } from "../bridge/test_native";
import { SpotifyTab } from "../music/SpotifyTab";
import { CurseForgeKeySetting } from "../settings/CurseForgeKeySetting";
import { FailureTeller } from "./failure_teller";
import { renderRootForEachTest, root } from "../test_root";

type Host = { webkit?: unknown };
// The failure the request that is held ends with, once released.
let release: (text: string) => void;

// The native side, answering every command at once but the held one, which fails when released.
function native(held: string, answers: Record<string, unknown>) {
  (globalThis as Host).webkit = {
    messageHandlers: {
      zenvar: {
        postMessage: (message: PostedMessage) => {
          const { cmd } = sentCommand(message);
          if (cmd === held) return new Promise((_, reject) => (release = (text) => reject(new Error(JSON.stringify([false, text])))));
          return Promise.reject(new Error(JSON.stringify(cmd in answers ? [true, answers[cmd]] : [false, `${cmd}?`])));
        },
      },
    },
  };
}

renderRootForEachTest(() => delete (globalThis as Host).webkit);

// A long request of a view: the music service's sign-in, which waits for the browser, and the
// check of a CurseForge key with CurseForge.
const REQUESTS = [
  {
    name: "the music service's sign-in",
    held: "spotify_login",
    answers: { spotify_status: { connected: false, name: null, redirect_uri: "" }, spotify_now_playing: null },
    view: () => <SpotifyTab />,
    start: async () => {
      const button = await vi.waitFor(() => {
        const found = root.querySelector<HTMLButtonElement>(".mp-spotify-login");
        expect(found).not.toBeNull();
        return found!;
      });
      button.click();
    },
    failure: "Spotify girişi zaman aşımına uğradı.",
  },
  {
    name: "the check of a CurseForge key",
    held: "curseforge_set_key",
    answers: { curseforge_key_status: "missing" },
    view: () => <CurseForgeKeySetting />,
    start: async () => {
      const field = await vi.waitFor(() => {
        const found = root.querySelector<HTMLInputElement>("input[type=password]");
        expect(found).not.toBeNull();
        return found!;
      });
      field.value = "a-key-of-twenty-characters";
      field.dispatchEvent(new Event("input", { bubbles: true }));
      await vi.waitFor(() => expect(root.querySelector<HTMLButtonElement>("button[type=submit]")!.disabled).toBe(false));
      root.querySelector("form")!.dispatchEvent(new Event("submit", { bubbles: true, cancelable: true }));
    },
    failure: "CurseForge anahtarı geçersiz.",
  },
];

describe("a long request whose view closed before it failed", () => {
  it("is told by the shell; one whose view still shows is told there", async () => {
    for (const request of REQUESTS) {
      for (const closed of [true, false]) {
        const told: string[] = [];
        native(request.held, request.answers);
        render(<FailureTeller.Provider value={(text) => told.push(text)}>{request.view()}</FailureTeller.Provider>, root);
        await request.start();
        if (closed) render(null, root);
        release(request.failure);
        if (closed) {
          await vi.waitFor(() => expect([request.name, told]).toEqual([request.name, [request.failure]]));
        } else {
          await vi.waitFor(() => expect([request.name, root.querySelector("[role=alert]")?.textContent?.startsWith(request.failure)]).toEqual([request.name, true]));
          expect([request.name, told]).toEqual([request.name, []]);
        }
        render(null, root);
      }
    }
  });
});
