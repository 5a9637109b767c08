import { describe, expect, it } from "vitest";

import { pageContainerKey, pageInMode } from "./navigation";
import { coreEventEffect, javaCheckKey, launchTransition } from "./shell_rules";
import type { AppState } from "./types";

const state = {
  selected_profile: "p1",
  selected_version: "1.21.4",
  settings: { microsoft_client_id: "", discord_client_id: "", java_path: "", memory_mb: 4096 },
  busy: false,
  load_failed: false,
} as AppState;

describe("core events", () => {
  it("log status texts, carry progress, clear it at a step with no count, and end a job", () => {
    expect(coreEventEffect({ sequence: 1, event: { kind: "status", result: "Kütüphaneler: 3 / 12" }, progress: { current: 3, total: 12 } })).toEqual({
      log: "Kütüphaneler: 3 / 12",
      progress: 25,
    });
    expect(coreEventEffect({ sequence: 2, event: { kind: "status", result: "Minecraft başlatılıyor…" } })).toEqual({
      log: "Minecraft başlatılıyor…",
      progress: null,
    });
    // A job ends only by the core's end event, whatever the event of its result said.
    expect(coreEventEffect({ sequence: 3, event: { kind: "job_ended", result: { outcome: "failed", text: "x" } }, progress: null })).toEqual({
      progress: null,
      ended: { outcome: "failed", text: "x" },
    });
    for (const kind of ["finished", "versions", "account"]) {
      expect([kind, coreEventEffect({ sequence: 4, event: { kind, result: { Err: "x" } } as never })]).toEqual([kind, {}]);
    }
  });

  it("keep the failure of Java's check or download for its panel", () => {
    const cases: [string, unknown, object][] = [
      ["java_installed", { Err: "Java indirme bağlantısı yok" }, { java: { text: "Java indirme bağlantısı yok", download: true } }],
      ["java_checked", { Err: "Java sürümü belirlenemedi" }, { java: { text: "Java sürümü belirlenemedi", download: false } }],
      ["java_installed", { Err: "Java kurulumu iptal edildi." }, { java: null }],
      ["java_checked", { Ok: { kind: "ready", major: 17, path: "/usr/bin/java" } }, { java: null }],
    ];
    for (const [kind, result, effect] of cases) {
      expect([kind, result, coreEventEffect({ sequence: 1, event: { kind, result } as never })]).toEqual([kind, result, effect]);
    }
  });

  it("replace the news only with a fetched list", () => {
    const articles = [{ title: "t", date: "d", url: "u" }];
    expect(coreEventEffect({ sequence: 1, event: { kind: "news", result: { Ok: articles } } })).toEqual({ news: articles });
    expect(coreEventEffect({ sequence: 2, event: { kind: "news", result: { Err: "yok" } } })).toEqual({});
    expect(coreEventEffect({ sequence: 3, event: { kind: "versions", result: { Ok: [] } } })).toEqual({});
  });
});

describe("the automatic Java check", () => {
  it("is keyed by profile, version and Java path, and waits while anything works", () => {
    const key = javaCheckKey(state, false);
    expect(key).not.toBeNull();
    expect(javaCheckKey({ ...state, busy: true }, false)).toBeNull();
    expect(javaCheckKey(state, true)).toBeNull();
    expect(javaCheckKey({ ...state, load_failed: true }, false)).toBeNull();
    expect(javaCheckKey({ ...state, selected_version: null }, false)).toBeNull();
    expect(javaCheckKey({ ...state, selected_version: "1.20.1" }, false)).not.toBe(key);
    expect(javaCheckKey({ ...state, settings: { ...state.settings, java_path: "/opt/java" } }, false)).not.toBe(key);
    expect(javaCheckKey({ ...state, status: "başka" }, false)).toBe(key);
  });
});

describe("the game's start and end", () => {
  it("count a first running state as a start and nothing else as a change", () => {
    expect(launchTransition(null, false)).toBeNull();
    expect(launchTransition(null, true)).toBe("started");
    expect(launchTransition(false, true)).toBe("started");
    expect(launchTransition(true, false)).toBe("ended");
    expect(launchTransition(true, true)).toBeNull();
  });
});

describe("pages", () => {
  it("fall back to home in the layout that lacks them", () => {
    expect(pageInMode("versions", true)).toBe("home");
    expect(pageInMode("versions", false)).toBe("versions");
    expect(pageInMode("modules", false)).toBe("home");
    expect(pageInMode("activity", true)).toBe("activity");
  });

  it("start afresh with another profile except versions, home and discover", () => {
    expect(pageContainerKey("home", "p")).toBe("home");
    expect(pageContainerKey("activity", "p")).toBe("activity-p");
    expect(pageContainerKey("settings", null)).toBe("settings-");
  });
});
