import { markText } from "../texts/translate";

// The in-game modules of the client, by category, with their icons. None of them is in the client
// mod this build carries.

export type ModuleCategory = "hud" | "performance" | "pvp" | "tools" | "cosmetic";

export interface ClientModule {
  name: string;
  category: ModuleCategory;
  icon: string;
}

// Each category's text; the two names that stay as they are across languages are not marked.
export const MODULE_CATEGORIES: readonly { key: ModuleCategory | "all"; text: string; translated: boolean }[] = [
  { key: "all", text: markText("Tümü"), translated: true },
  { key: "hud", text: "HUD", translated: false },
  { key: "performance", text: markText("Performans"), translated: true },
  { key: "pvp", text: "PvP", translated: false },
  { key: "tools", text: markText("Araçlar"), translated: true },
  { key: "cosmetic", text: markText("Kozmetik"), translated: true },
];

const entries = (category: ModuleCategory, list: [string, string][]): ClientModule[] =>
  list.map(([name, icon]) => ({ name, category, icon }));

export const MODULES: readonly ClientModule[] = [
  ...entries("hud", [
    ["FPS", "gauge"],
    ["CPS", "mouse"],
    ["Keystrokes", "keyboard"],
    ["Armor Status", "shield"],
    ["Potion Effects", "flask"],
    ["Coordinates", "pin"],
    ["Clock", "clock"],
    ["Ping", "wifi"],
    ["Speed", "chart"],
    ["Minimap", "globe"],
    ["Compass", "pin"],
    ["Target Info", "eye"],
    ["Item Counter", "list"],
    ["Combo Counter", "sword"],
    ["Reach Display", "target"],
    ["Saturation", "drop"],
    ["Day Counter", "sun"],
    ["Playtime", "clock"],
    ["Stopwatch", "clock"],
    ["Memory Usage", "gauge"],
    ["Pack Display", "list"],
    ["Light Level", "sun"],
    ["Rotation", "target"],
    ["Game Time", "clock"],
    ["Held Item", "list"],
    ["Session Stats", "chart"],
    ["Mount Info", "run"],
    ["TNT Timer", "clock"],
    ["Durability Warning", "shield"],
    ["Low Health Warning", "drop"],
    ["Server Address", "server"],
    ["Online Players", "server"],
    ["Scoreboard", "list"],
    ["Boss Bar", "chart"],
    ["Tab Ping", "wifi"],
  ]),
  ...entries("performance", [
    ["FPS Boost", "bolt"],
    ["Particle Limit", "bolt"],
    ["Fullbright", "sun"],
  ]),
  ...entries("pvp", [
    ["Toggle Sprint", "run"],
    ["Crosshair", "target"],
    ["No Hurt Cam", "eyeOff"],
    ["Low Fire", "eyeOff"],
    ["Hit Color", "drop"],
    ["Hitboxes", "target"],
    ["Hand View", "sword"],
    ["Block Outline", "target"],
    ["1.7 Animations", "sword"],
  ]),
  ...entries("tools", [
    ["Zoom", "zoom"],
    ["Freelook", "eye"],
    ["Snaplook", "eye"],
    ["Waypoints", "flag"],
    ["AutoText", "keyboard"],
    ["Chat Timestamps", "clock"],
    ["Chat+", "list"],
    ["Chunk Borders", "target"],
    ["Clear Weather", "sun"],
    ["Screen Effects", "eyeOff"],
    ["Hide Notifications", "eyeOff"],
    ["Own Nametag", "eye"],
    ["Replay", "rewind"],
  ]),
  ...entries("cosmetic", [
    ["Capes", "shirt"],
    ["Emotes", "smile"],
  ]),
];

// The modules of the category whose name holds the query, compared in lower case.
export function shownModules(category: ModuleCategory | "all", query: string, locale: string): ClientModule[] {
  const wanted = query.trim().toLocaleLowerCase(locale);
  return MODULES.filter(
    (module) => (category === "all" || module.category === category) && module.name.toLocaleLowerCase(locale).includes(wanted),
  );
}
