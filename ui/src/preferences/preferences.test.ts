import { describe, expect, it } from "vitest";

import { DEFAULT_PREFERENCES, normalizePreferences, withStartupUi } from "./preferences";

describe("normalizePreferences", () => {
  it("overlays the defaults, each nested record on its own", () => {
    const record = normalizePreferences({ skin: "mor", custom_theme: { glow: 80 }, music: { volume: 20 }, language: "de" });
    expect(record).toEqual({
      ...DEFAULT_PREFERENCES,
      skin: "mor",
      language: "de",
      custom_theme: { ...DEFAULT_PREFERENCES.custom_theme, glow: 80 },
      music: { ...DEFAULT_PREFERENCES.music, volume: 20 },
    });
  });

  it("drops keys that are not part of the record and keeps the chat override as it comes", () => {
    const record = normalizePreferences({ skin: "zenvar", stray: 1, ambience: { thunder: 3 }, discord_override: "12345678901234567" });
    expect(record).not.toHaveProperty("stray");
    expect(record?.ambience).toEqual(DEFAULT_PREFERENCES.ambience);
    expect(record?.discord_override).toBe("12345678901234567");
  });

  it.each([
    ["not an object", "zenvar"],
    ["no skin", { language: "en" }],
    ["an unknown skin", { skin: "pembe" }],
    ["a speed below 25", { skin: "custom", custom_theme: { particle_speed: 20 } }],
    ["a fractional density", { skin: "custom", custom_theme: { particle_density: 50.5 } }],
    ["a colour of three digits", { skin: "custom", custom_theme: { accent: "#fff" } }],
    ["an ambience level above 100", { skin: "zenvar", ambience: { rain: 101 } }],
    ["a looped text", { skin: "zenvar", ambience: { looped: "yes" } }],
    ["a music repeat of none", { skin: "zenvar", music: { repeat: "none" } }],
    ["a language outside the ten", { skin: "zenvar", language: "ja" }],
    ["no chat language", { skin: "zenvar", discord_language: null }],
    ["an unknown launch behaviour", { skin: "zenvar", launch_behavior: "close" }],
    ["an unknown interface", { skin: "zenvar", ui_mode: "classic" }],
    ["an unknown start-up interface", { skin: "zenvar", startup_ui: "first" }],
    ["a switch given as a number", { skin: "zenvar", particles: 1 }],
  ])("refuses %s", (_, value) => {
    expect(normalizePreferences(value)).toBeNull();
  });

  it("takes upper-case colours and every start-up interface", () => {
    expect(normalizePreferences({ skin: "custom", custom_theme: { accent: "#ABCDEF" } })).not.toBeNull();
    for (const startup of [null, "last", "zclient", "launcher"]) {
      expect(normalizePreferences({ skin: "zenvar", startup_ui: startup })?.startup_ui).toBe(startup);
    }
  });
});

describe("the start-up interface", () => {
  it("opens a fixed choice and otherwise the mode last used", () => {
    const stored = { ...DEFAULT_PREFERENCES, ui_mode: "launcher" as const };
    expect(withStartupUi({ ...stored, startup_ui: "zclient" }).ui_mode).toBe("zclient");
    expect(withStartupUi({ ...stored, startup_ui: "last" }).ui_mode).toBe("launcher");
    expect(withStartupUi({ ...stored, ui_mode: "zclient", startup_ui: null }).ui_mode).toBe("zclient");
  });
});
