import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { translateNative } from "../texts/native_texts";
import { fillPlaceholders, loadLanguage, setCurrentLanguage } from "../texts/translate";
import { CALL_REFUSALS } from "./generated/commands";
import { appWindow, errorText, insideDesktopWindow, invoke, listen } from "./index";
import { nativeAnswer } from "./test_native";

type Message = { cmd: string; args?: string; bytes?: string };
type Answer = [boolean, unknown];

// The native side as the page sees it: the script-message handler "zenvar", answering each
// message with the envelope text that the window sends.
class FakeNative {
  messages: Message[] = [];
  answer: (message: Message) => Answer = () => [true, null];
  nextListener = 1;

  postMessage(message: Message): Promise<unknown> {
    this.messages.push(message);
    if (message.cmd === "listen") return nativeAnswer([true, this.nextListener++]);
    return nativeAnswer(this.answer(message));
  }
}

type Host = { webkit?: unknown; __ZENVAR_EVENTS__?: (event: string, payload: unknown) => void };
const host = globalThis as Host;
let native: FakeNative;

beforeEach(() => {
  native = new FakeNative();
  host.webkit = { messageHandlers: { zenvar: native } };
});

afterEach(() => {
  delete host.webkit;
});

const deliver = (event: string, payload: unknown) => host.__ZENVAR_EVENTS__!(event, payload);

describe("invoke", () => {
  it("sends the command with its arguments and resolves with the answer", async () => {
    native.answer = () => [true, { state: { busy: false }, news: null }];
    await expect(invoke("get_state")).resolves.toEqual({ state: { busy: false }, news: null });
    await invoke("list_versions", { refresh: false });
    // The arguments travel as one JSON text.
    expect(native.messages).toEqual([
      { cmd: "get_state", args: "{}" },
      { cmd: "list_versions", args: '{"refresh":false}' },
    ]);
  });

  it("rejects with the failure's value, the command's text", async () => {
    native.answer = (message) => [false, `Command ${message.cmd} not allowed by ACL`];
    await expect(invoke("set_title")).rejects.toBe("Command set_title not allowed by ACL");
    native.answer = () => [false, "Komut kuyruğu dolu."];
    const failure = await invoke("get_state").catch((error: unknown) => error);
    expect(errorText(failure)).toBe("Komut kuyruğu dolu.");
  });

  it("sends raw bytes as Base64", async () => {
    const bytes = new Uint8Array(70000).map((_, index) => index % 256);
    await invoke("mods_search", bytes);
    const sent = native.messages[0];
    expect(sent.args).toBeUndefined();
    const decoded = atob(sent.bytes!);
    expect(decoded.length).toBe(bytes.length);
    expect(bytes.every((byte, index) => decoded.charCodeAt(index) === byte)).toBe(true);
  });

  it("answers values of every kind unchanged", async () => {
    for (const value of [null, false, 0, "", [1, "a"], { nested: { deep: [null] } }]) {
      native.answer = () => [true, value];
      await expect(invoke("any_command")).resolves.toEqual(value);
    }
  });

  it("fails a call that the view settled without an answer", async () => {
    native.postMessage = () => Promise.resolve(undefined);
    await expect(invoke("get_state")).rejects.toBe("Beklenmeyen yanıt: undefined");
  });

  it("refuses arguments beyond the native side's bound, counted in UTF-8, without sending them", async () => {
    const limit = 8 * 1024 * 1024;
    const oversized = (name: string, size: number) =>
      fillPlaceholders(CALL_REFUSALS.oversizedArguments, { name, size, total: limit });
    // {"pad":"…"} takes ten bytes around its text.
    const cases: [string, string | Uint8Array, string | null][] = [
      ["ascii at the limit", "x".repeat(limit - 10), null],
      ["ascii over it", "x".repeat(limit - 9), oversized("create_wizard_profile", limit + 1)],
      ["two bytes a character", "ğ".repeat(limit / 2 - 5), null],
      ["two bytes a character, over", "ğ".repeat(limit / 2 - 4), oversized("create_wizard_profile", limit + 2)],
      ["three bytes a character", "€".repeat(1_000_000), null],
      ["four bytes a pair", "🎮".repeat(limit / 4), oversized("create_wizard_profile", limit + 10)],
      // Counted before they are put in Base64.
      ["bytes over it", new Uint8Array(limit + 1), oversized("create_wizard_profile", limit + 1)],
    ];
    for (const [label, pad, refusal] of cases) {
      native.messages = [];
      const sent = invoke("create_wizard_profile", (typeof pad === "string" ? { pad } : pad) as never);
      if (refusal === null) {
        await expect(sent, label).resolves.toBeNull();
        expect(native.messages, label).toHaveLength(1);
      } else {
        await expect(sent, label).rejects.toBe(refusal);
        expect(native.messages, label).toEqual([]);
      }
    }
    const name = "ğ".repeat(150);
    await expect(invoke(name as never, { pad: "x".repeat(limit) } as never)).rejects.toBe(
      oversized("ğ".repeat(100), limit + 10),
    );
    // The player reads it in the language of the page.
    await loadLanguage("en");
    setCurrentLanguage("en");
    expect(translateNative(oversized("get_news", limit + 1))).toBe(
      `Command get_news refused: the data sent is ${limit + 1} bytes, beyond the limit of ${limit} bytes.`,
    );
    setCurrentLanguage("tr");
  }, 30_000); // texts of megabytes

  it("refuses a large call while the large calls being answered hold the native side's bound", async () => {
    const answers: (() => void)[] = [];
    native.postMessage = (message) => {
      native.messages.push(message);
      return new Promise((_, reject) => answers.push(() => reject(new Error("[true,null]"))));
    };
    const six = { pad: "x".repeat(6 * 1024 * 1024 - 10) }; // 6 MiB as sent
    const first = invoke("create_wizard_profile", six as never);
    const second = invoke("create_wizard_profile", six as never);
    await expect(invoke("create_wizard_profile", six as never)).rejects.toBe(
      fillPlaceholders(CALL_REFUSALS.heldArguments, { name: "create_wizard_profile", count: 12582912, size: 6291456, total: 16777216 }),
    );
    // Small calls always pass.
    const small = invoke("get_state", { pad: "x".repeat(60_000) } as never);
    expect(native.messages.map((message) => message.args!.length)).toEqual([6 * 1024 * 1024, 6 * 1024 * 1024, 60_010]);
    answers.shift()!();
    await first;
    const third = invoke("create_wizard_profile", six as never);
    answers.splice(0).forEach((answer) => answer());
    await Promise.all([second, small, third]);
    expect(native.messages).toHaveLength(4);
  });

  it("refuses outside the launcher's window", async () => {
    delete host.webkit;
    expect(insideDesktopWindow()).toBe(false);
    await expect(invoke("get_state")).rejects.toBe("ZenvarLauncher penceresi dışında komut gönderilemez.");
  });
});

describe("listen", () => {
  it("subscribes through the channel and delivers only its event", async () => {
    const states: unknown[] = [];
    const unlisten = await listen("zenvarlauncher://state", ({ event, payload }) => states.push([event, payload]));
    expect(native.messages).toEqual([{ cmd: "listen", args: '{"event":"zenvarlauncher://state"}' }]);
    deliver("zenvarlauncher://state", { busy: true });
    deliver("zenvarlauncher://core-event", { sequence: 1 });
    expect(states).toEqual([["zenvarlauncher://state", { busy: true }]]);

    unlisten();
    unlisten(); // a second call does nothing
    deliver("zenvarlauncher://state", { busy: false });
    expect(states).toHaveLength(1);
    expect(native.messages.filter((message) => message.cmd === "unlisten")).toEqual([
      { cmd: "unlisten", args: '{"event":"zenvarlauncher://state","id":1}' },
    ]);
  });

  // The native side sends its latest state as soon as it has answered the listen, which can run
  // here before the page has taken the answer: the latest such state reaches the new listener;
  // other events do not wait for one.
  it("hands the state that came before its listener was known to that listener", async () => {
    const answered = (message: Message) => {
      native.messages.push(message);
      const answer = nativeAnswer([true, native.nextListener++]);
      deliver("zenvarlauncher://state", { busy: true });
      deliver("zenvarlauncher://state", { busy: false });
      deliver("zenvarlauncher://core-event", { sequence: 1 });
      return answer;
    };
    native.postMessage = answered;
    const coreEvents: unknown[] = [];
    const unlistenCore = await listen("zenvarlauncher://core-event", ({ payload }) => coreEvents.push(payload));
    const states: unknown[] = [];
    native.postMessage = answered;
    const unlistenState = await listen("zenvarlauncher://state", ({ payload }) => states.push(payload));
    await Promise.resolve();
    expect(states).toEqual([{ busy: false }]);
    expect(coreEvents).toEqual([{ sequence: 1 }]);
    unlistenState();
    unlistenCore();
  });

  it("keeps delivering to the other handlers when one throws", async () => {
    const seen: number[] = [];
    const first = await listen<number>("e", () => {
      throw new Error("broken handler");
    });
    const second = await listen<number>("e", ({ payload }) => seen.push(payload));
    const quiet = console.error;
    console.error = () => undefined;
    deliver("e", 7);
    console.error = quiet;
    expect(seen).toEqual([7]);
    first();
    second();
  });

  it("rejects when the subscription is refused", async () => {
    native.postMessage = (message) => {
      native.messages.push(message);
      return nativeAnswer([false, "Command listen not allowed by ACL"]);
    };
    await expect(listen("e", () => undefined)).rejects.toBe("Command listen not allowed by ACL");
  });
});

describe("appWindow", () => {
  it("calls the window operations by their names", async () => {
    native.answer = (message) => [true, message.cmd === "is_fullscreen" ? true : null];
    await expect(appWindow.isFullscreen()).resolves.toBe(true);
    await appWindow.setFullscreen(false);
    await appWindow.minimize();
    await appWindow.unminimize();
    await appWindow.setFocus();
    await appWindow.startDragging();
    await appWindow.toggleMaximize();
    await appWindow.close();
    expect(native.messages).toEqual([
      { cmd: "is_fullscreen", args: "{}" },
      { cmd: "set_fullscreen", args: '{"fullscreen":false}' },
      { cmd: "minimize", args: "{}" },
      { cmd: "unminimize", args: "{}" },
      { cmd: "set_focus", args: "{}" },
      { cmd: "start_dragging", args: "{}" },
      { cmd: "toggle_maximize", args: "{}" },
      { cmd: "close", args: "{}" },
    ]);
  });
});
