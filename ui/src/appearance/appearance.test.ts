// @vitest-environment happy-dom
import { describe, expect, it } from "vitest";

import { DEFAULT_PREFERENCES } from "../preferences/preferences";
import { applyPreferences, customThemeVariables, PREFERENCES_STORAGE_KEY } from "./apply";
import { luminance, mixColours } from "./colours";
import { makeParticles, particleCount, speedFactor, stepParticles } from "./particles";

const custom = (theme: Partial<typeof DEFAULT_PREFERENCES.custom_theme>) => ({
  ...DEFAULT_PREFERENCES,
  skin: "custom" as const,
  custom_theme: { ...DEFAULT_PREFERENCES.custom_theme, ...theme },
});

describe("the custom theme", () => {
  it("writes light ink on a dark accent and dark ink on a light one", () => {
    expect(customThemeVariables(custom({ accent: "#ffffff" }))["--ink"]).toBe("#08100c");
    expect(customThemeVariables(custom({ accent: "#123456" }))["--ink"]).toBe("#ffffff");
    expect(luminance("#000000")).toBe(0);
    expect(luminance("#ffffff")).toBeCloseTo(1);
  });

  it("derives the panels from the background and sets the client accents only in the client mode", () => {
    const variables = customThemeVariables(custom({ background: "#000000", accent: "#ff0000", glow: 45 }));
    expect(variables["--side"]).toBe(mixColours("#000000", "#ff0000", 0.06));
    expect(variables["--side"]).toBe("#0f0000");
    expect(variables["--panel"]).toBe("#171717");
    expect(variables["--glow-opacity"]).toBe("0.45");
    expect(variables).not.toHaveProperty("--zc-red");
    expect(customThemeVariables({ ...custom({}), ui_mode: "zclient" })["--zc-red-d"]).toBe("#c2185b");
  });
});

describe("applying the preferences", () => {
  it("marks both roots, sets the custom colours only for the custom skin and keeps the local copy", () => {
    const appRoot = document.body.appendChild(Object.assign(document.createElement("div"), { id: "root" }));
    const inline = () => Object.fromEntries(Object.keys(customThemeVariables(custom({}))).map((name) => [name, document.documentElement.style.getPropertyValue(name)]));
    applyPreferences({ ...custom({ accent: "#123456" }), animations: false });
    expect(inline()).toEqual(customThemeVariables(custom({ accent: "#123456" })));
    expect([appRoot.dataset.skin, appRoot.dataset.motion, document.documentElement.dataset.ui]).toEqual(["custom", "off", "launcher"]);
    const mor = { ...custom({ accent: "#123456" }), skin: "mor" as const };
    applyPreferences(mor);
    expect(Object.values(inline()).filter(Boolean)).toEqual([]);
    expect(document.documentElement.dataset.skin).toBe("mor");
    expect(JSON.parse(localStorage.getItem(PREFERENCES_STORAGE_KEY)!)).toEqual(mor);
    applyPreferences({ ...mor, skin: "custom" });
    expect(document.documentElement.style.getPropertyValue("--brand")).toBe("#123456");
    appRoot.remove();
  });
});

describe("the particles", () => {
  it("are 70, or as many as the custom density asks", () => {
    expect(particleCount(DEFAULT_PREFERENCES)).toBe(70);
    expect(particleCount(custom({ particle_density: 0 }))).toBe(0);
    expect(particleCount(custom({ particle_density: 100 }))).toBe(140);
  });

  it("rise faster on Discover, after a page change and as the custom speed says", () => {
    expect(speedFactor(DEFAULT_PREFERENCES, "home", 1000)).toBe(1);
    expect(speedFactor(DEFAULT_PREFERENCES, "mods", 1000)).toBe(2.1);
    expect(speedFactor(DEFAULT_PREFERENCES, "home", 100)).toBe(4);
    expect(speedFactor(custom({ particle_speed: 300 }), "home", 1000)).toBe(3);
  });

  it("come back at the bottom once they leave the top", () => {
    const [particle] = makeParticles(1, 100, 100, () => 0.5);
    particle.y = -4.5;
    stepParticles([particle], 0.06, 1, 0, 100, 100, () => 0.25);
    expect(particle.y).toBe(105);
    expect(particle.x).toBe(25);
  });
});
