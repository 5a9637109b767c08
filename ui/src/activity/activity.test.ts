import { describe, expect, it } from "vitest";

import { FIRST_START_STATE } from "../shell/test_state";
import type { AppState } from "../shell/types";
import { appendToLog, belongsInLogOnly } from "./notices";
import { installStatusText } from "./StatusStrip";

describe("the activity log", () => {
  it("keeps the last 60 texts", () => {
    let log: string[] = [];
    for (let index = 1; index <= 61; index += 1) log = appendToLog(log, `durum ${index}`);
    expect(log).toHaveLength(60);
    expect(log[0]).toBe("durum 2");
    expect(log[59]).toBe("durum 61");
  });
});

describe("the toast", () => {
  it("leaves long texts and texts with a path or address to the activity log", () => {
    expect(belongsInLogOnly("a".repeat(110))).toBe(false);
    expect(belongsInLogOnly("a".repeat(111))).toBe(true);
    expect(belongsInLogOnly("Klasör açılamadı: C:/Oyunlar")).toBe(true);
    expect(belongsInLogOnly("Klasör açılamadı: D:\\Oyunlar")).toBe(true);
    expect(belongsInLogOnly("Bak: https://example.org")).toBe(true);
    expect(belongsInLogOnly("Saat 12:30 / bitti")).toBe(false);
  });
});

const idle: AppState = { ...FIRST_START_STATE, busy: true };

describe("the install status", () => {
  it("names the game, what the core waits for and the progress", () => {
    expect(installStatusText({ ...idle, status: "Microsoft giriş sayfası açılıyor…" }, null)).toBe("Minecraft  · Giriş bekleniyor");
    const quick = { id: "q", name: "Minecraft 1.21.4", kind: "Quick" as const, version: "1.21.4", loader: "Fabric" as const, appearance: { description: "" } };
    expect(installStatusText({ ...idle, quick_profile: quick, status: "Kütüphaneler: 1 / 3" }, 33.3)).toBe("Fabric 1.21.4 · Hazırlanıyor / kuruluyor %33");
  });
});
