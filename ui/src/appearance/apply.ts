import type { Preferences } from "../preferences/preferences";
import { luminance, mixColours } from "./colours";

export const PREFERENCES_STORAGE_KEY = "zenvar-appearance";

const CUSTOM_VARIABLES = ["--brand", "--brand2", "--bg", "--side", "--panel", "--panel2", "--particle", "--glow-opacity", "--ink", "--zc-red", "--zc-red-d"];

// The colour variables of the custom theme: set inline on the document root, over the skins'.
export function customThemeVariables(preferences: Preferences): Record<string, string> {
  const { accent, accent2, background, particle_color, glow } = preferences.custom_theme;
  const variables: Record<string, string> = {
    "--brand": accent,
    "--brand2": accent2,
    "--bg": background,
    "--side": mixColours(background, accent, 0.06),
    "--panel": mixColours(background, "#ffffff", 0.09),
    "--panel2": mixColours(background, "#ffffff", 0.14),
    "--particle": particle_color,
    "--glow-opacity": String(glow / 100),
    "--ink": luminance(accent) < 0.35 ? "#ffffff" : "#08100c",
  };
  if (preferences.ui_mode === "zclient") {
    variables["--zc-red"] = accent;
    variables["--zc-red-d"] = accent2;
  }
  return variables;
}

// Shows the preferences: the attributes the style sheet chooses skin, motion and mode by, the
// custom theme's colours, and the local copy read at the next start.
export function applyPreferences(preferences: Preferences): void {
  const root = document.documentElement;
  const appRoot = document.getElementById("root");
  for (const element of [root, appRoot]) {
    element?.setAttribute("data-skin", preferences.skin);
    element?.setAttribute("data-motion", preferences.animations ? "on" : "off");
    element?.setAttribute("data-ui", preferences.ui_mode);
  }
  for (const name of CUSTOM_VARIABLES) root.style.removeProperty(name);
  if (preferences.skin === "custom") {
    for (const [name, value] of Object.entries(customThemeVariables(preferences))) root.style.setProperty(name, value);
  }
  try {
    localStorage.setItem(PREFERENCES_STORAGE_KEY, JSON.stringify(preferences));
  } catch {
    // The copy only speeds up the next start; appearance.json keeps the preferences.
  }
}
