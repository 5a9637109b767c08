import type { Ambience, CustomTheme, Music as NativeMusic, Preferences as NativePreferences } from "../bridge";
import { isLanguageCode, type LanguageCode } from "../texts/languages";

// The player's look-and-feel preferences: the content of appearance.json, sent and received
// whole.

export const SKINS = ["zenvar", "mavi", "orman", "mor", "amoled", "custom"] as const;
export type Skin = (typeof SKINS)[number];
export type UiMode = "launcher" | "zclient";
export type StartupUi = null | "last" | "zclient" | "launcher";

export type { Ambience, CustomTheme } from "../bridge";

// The native record with the values this page accepts (normalizePreferences checks them) in
// place of its plain texts.
export type Music = Omit<NativeMusic, "repeat" | "source"> & {
  repeat: "all" | "one";
  source: "launcher" | "spotify";
};

export type Preferences = Omit<
  NativePreferences,
  "skin" | "discord_override" | "language" | "discord_language" | "launch_behavior" | "music" | "ui_mode" | "startup_ui"
> & {
  skin: Skin;
  discord_override?: string | null;
  language: LanguageCode | null;
  discord_language: LanguageCode;
  launch_behavior: "keep" | "minimize";
  music: Music;
  ui_mode: UiMode;
  startup_ui: StartupUi;
};

export const DEFAULT_CUSTOM_THEME: CustomTheme = {
  accent: "#ff5a36",
  accent2: "#c2185b",
  background: "#0c0a12",
  particle_color: "#ffb454",
  particle_density: 50,
  particle_speed: 100,
  glow: 30,
};

export const DEFAULT_AMBIENCE: Ambience = { volume: 50, looped: true, rain: 60, wind: 25, birds: 40, fire: 0 };

export const DEFAULT_MUSIC: Music = {
  volume: 5,
  muted: false,
  autoplay: true,
  shuffle: true,
  repeat: "all",
  pause_in_game: true,
  widget: false,
  compact: false,
  source: "launcher",
};

export const DEFAULT_PREFERENCES: Preferences = {
  skin: "zenvar",
  particles: true,
  animations: true,
  splash: true,
  collapsed: false,
  language: null,
  discord_language: "en",
  launch_behavior: "keep",
  restore_on_exit: true,
  home_on_launch: true,
  server_panel_collapsed: false,
  custom_theme: DEFAULT_CUSTOM_THEME,
  ambience: DEFAULT_AMBIENCE,
  music: DEFAULT_MUSIC,
  ui_mode: "launcher",
  startup_ui: null,
};

type Fields = Record<string, unknown>;

const isObject = (value: unknown): value is Fields => typeof value === "object" && value !== null && !Array.isArray(value);
const isColour = (value: unknown) => typeof value === "string" && /^#[0-9a-fA-F]{6}$/.test(value);
const isBoolean = (value: unknown) => typeof value === "boolean";
const isWhole = (value: unknown, low: number, high: number) =>
  typeof value === "number" && Number.isInteger(value) && value >= low && value <= high;
const isOneOf = (value: unknown, allowed: readonly unknown[]) => allowed.includes(value);

function customThemeIsValid(theme: CustomTheme): boolean {
  return (
    [theme.accent, theme.accent2, theme.background, theme.particle_color].every(isColour) &&
    isWhole(theme.particle_density, 0, 100) &&
    isWhole(theme.particle_speed, 25, 300) &&
    isWhole(theme.glow, 0, 100)
  );
}

function ambienceIsValid(ambience: Ambience): boolean {
  return [ambience.volume, ambience.rain, ambience.wind, ambience.birds, ambience.fire].every((level) => isWhole(level, 0, 100)) &&
    isBoolean(ambience.looped);
}

function musicIsValid(music: Music): boolean {
  return (
    isWhole(music.volume, 0, 100) &&
    isOneOf(music.repeat, ["all", "one"]) &&
    isOneOf(music.source, ["launcher", "spotify"]) &&
    [music.muted, music.autoplay, music.shuffle, music.pause_in_game, music.widget, music.compact].every(isBoolean)
  );
}

// The defaults with the value's fields of the same names put over them.
function overlay<T extends object>(defaults: T, value: unknown): T {
  const result: Fields = { ...(defaults as Fields) };
  if (isObject(value)) {
    for (const key of Object.keys(defaults)) if (key in value) result[key] = value[key];
  }
  return result as T;
}

// Any value read from storage or from the native side, as preferences: the defaults overlaid by
// the value's fields of the record (the three nested records each overlaid on their own
// defaults; other keys dropped, since appearance.json refuses them), or null when the value is
// not such a record or any field breaks its rule.
export function normalizePreferences(value: unknown): Preferences | null {
  if (!isObject(value) || typeof value.skin !== "string") return null;
  const record: Preferences = {
    ...overlay(DEFAULT_PREFERENCES, value),
    custom_theme: overlay(DEFAULT_CUSTOM_THEME, value.custom_theme),
    ambience: overlay(DEFAULT_AMBIENCE, value.ambience),
    music: overlay(DEFAULT_MUSIC, value.music),
  };
  if ("discord_override" in value) record.discord_override = value.discord_override as string;
  const valid =
    isOneOf(record.skin, SKINS) &&
    customThemeIsValid(record.custom_theme) &&
    ambienceIsValid(record.ambience) &&
    musicIsValid(record.music) &&
    [record.particles, record.animations, record.splash, record.restore_on_exit, record.home_on_launch, record.server_panel_collapsed].every(isBoolean) &&
    (record.language === null || isLanguageCode(record.language)) &&
    isLanguageCode(record.discord_language) &&
    isOneOf(record.launch_behavior, ["keep", "minimize"]) &&
    isOneOf(record.ui_mode, ["launcher", "zclient"]) &&
    isOneOf(record.startup_ui, [null, "launcher", "zclient", "last"]);
  return valid ? record : null;
}

// The interface the launcher opens with: a fixed choice wins, otherwise the mode last used.
export function withStartupUi(preferences: Preferences): Preferences {
  const { startup_ui } = preferences;
  return startup_ui === "launcher" || startup_ui === "zclient" ? { ...preferences, ui_mode: startup_ui } : preferences;
}
