import { readdirSync, readFileSync } from "node:fs";

import { describe, expect, it } from "vitest";

import { onlineTotal, sortServers, tagCounts } from "../servers/server_rules";
import type { Server, ServerStatus } from "../servers/types";
import type { AppState } from "../shell/types";
import { countryCounts, effectiveScope, filterServers, visibleTags } from "./client_servers";
import { nextStepIn, overlayStep } from "./launch_overlay_rules";
import { clientIconPaths } from "./ClientIcon";
import { MODULES, shownModules } from "./modules_catalogue";
import { faceRect, skinParts } from "./skin_avatar";

const server = (id: string, country: string, tags: string[], extra: Partial<Server> = {}): Server => ({
  id,
  name: id,
  address: `${id}.example`,
  country,
  languages: [],
  tags,
  description: {},
  versions: "",
  sponsored: false,
  featured: false,
  ...extra,
});

const idle: Pick<AppState, "busy" | "running" | "game_ready"> = { busy: false, running: false, game_ready: false };

describe("the launch overlay", () => {
  it.each([
    ["play", 400, { ...idle, running: true, game_ready: true }, "done"],
    ["install", 400, { ...idle, running: true, game_ready: true }, "wait"],
    ["play", 90_000, { ...idle, running: true }, "wait"],
    ["play", 90_001, { ...idle, running: true }, "close"],
    // An install that failed at once: it stays at least 2.5 s, then closes when the core is idle.
    ["install", 1_000, idle, "wait"],
    ["install", 2_500, idle, "close"],
    ["install", 5_000, { ...idle, busy: true }, "wait"],
  ] as const)("%s after %i ms with %o: %s", (kind, elapsed, state, step) => {
    expect(overlayStep(kind, elapsed, state)).toBe(step);
  });

  // The time left until the step above could change with no change of state.
  it.each([
    ["install", 1_000, idle, 1_500],
    ["install", 2_500, idle, null],
    ["play", 0, { ...idle, running: true }, 90_001],
    ["install", 0, { ...idle, running: true }, null],
    ["play", 0, { ...idle, busy: true }, null],
  ] as const)("%s after %i ms with %o: next step in %s ms", (kind, elapsed, state, left) => {
    expect(nextStepIn(kind, elapsed, state)).toBe(left);
  });
});

describe("the client's server filters", () => {
  const list = [
    server("a", "us", ["pvp", "survival"], { featured: true }),
    server("b", "de", ["pvp"]),
    server("c", "us", ["survival"], { description: { de: "Gemütlich" } }),
    server("d", "de", ["pvp", "survival", "skyblock"]),
  ];
  const base = { home: [] as string[], votes: {}, tags: [] as string[], query: "", language: "en" as const, locale: "en" };

  it("falls back to all regions when no server is in a home country", () => {
    expect(effectiveScope("home", list, ["tr"])).toBe("all");
    expect(effectiveScope("home", list, ["us", "gb"])).toBe("home");
    expect(effectiveScope("de", list, ["tr"])).toBe("de");
  });

  it("shows only servers that carry every selected tag", () => {
    const shown = filterServers(list, { ...base, scope: "all", tags: ["pvp", "survival"] });
    expect(shown.map((entry) => entry.id)).toEqual(["a", "d"]);
  });

  it("searches within the scope: a query under favourites finds only favourites", () => {
    const votes = { b: { votes: 0, favorite: true } };
    expect(filterServers(list, { ...base, scope: "fav", votes, query: "PVP " }).map((entry) => entry.id)).toEqual(["b"]);
    // The description of another language is searched when the display language has none.
    expect(filterServers(list, { ...base, scope: "all", query: "gemüt" }).map((entry) => entry.id)).toEqual(["c"]);
  });

  it("counts tags and shows the first twelve plus the selected ones", () => {
    expect(tagCounts(list).map((entry) => entry.tag)).toEqual(["pvp", "survival", "skyblock"]);
    expect(countryCounts([...list, server("e", "at", [])])).toEqual([
      { country: "de", count: 2 },
      { country: "us", count: 2 },
      { country: "at", count: 1 },
    ]);
    const many = Array.from({ length: 15 }, (_, index) => ({ tag: `t${String(index).padStart(2, "0")}`, count: 15 - index }));
    expect(visibleTags(many, ["t14"], false).map((entry) => entry.tag)).toEqual([...many.slice(0, 12), many[14]].map((entry) => entry.tag));
    expect(visibleTags(many, [], true)).toHaveLength(15);
  });

  it("adds up the players of online servers and sorts with the shared rules", () => {
    const statuses: Record<string, ServerStatus> = {
      a: { online: true, players: 5, max_players: 10, version: null, motd: null, favicon: null, latency_ms: 40 },
      b: { online: false, players: 99, max_players: null, version: null, motd: null, favicon: null, latency_ms: null },
      c: { online: true, players: 12, max_players: null, version: null, motd: null, favicon: null, latency_ms: 200 },
    };
    expect(onlineTotal(statuses)).toBe(17);
    const view = { home: [], votes: {}, statuses, locale: "en" };
    expect(sortServers(list, "players", view).map((entry) => entry.id)).toEqual(["c", "a", "b", "d"]);
    expect(sortServers(list, "featured", view)[0].id).toBe("a");
  });
});

describe("the module catalogue", () => {
  it("holds 62 modules; the PvP ones are nine", () => {
    expect(shownModules("all", "", "en")).toHaveLength(62);
    expect(shownModules("pvp", "", "en").map((module) => module.name)).toEqual([
      "Toggle Sprint",
      "Crosshair",
      "No Hurt Cam",
      "Low Fire",
      "Hit Color",
      "Hitboxes",
      "Hand View",
      "Block Outline",
      "1.7 Animations",
    ]);
  });

  it("searches names in lower case within the category", () => {
    expect(shownModules("hud", "  TIMER ", "en").map((module) => module.name)).toEqual(["TNT Timer"]);
    expect(shownModules("tools", "fps", "en")).toEqual([]);
  });
});

describe("the player figure", () => {
  it.each([
    ["t", { x: 8, y: 0, w: 8, h: 8 }],
    ["u", { x: 16, y: 0, w: 8, h: 8 }],
    ["l", { x: 0, y: 8, w: 8, h: 8 }],
    ["f", { x: 8, y: 8, w: 8, h: 8 }],
    ["r", { x: 16, y: 8, w: 8, h: 8 }],
    ["b", { x: 24, y: 8, w: 8, h: 8 }],
  ] as const)("finds the head's %s face", (face, rect) => {
    expect(faceRect({ x: 0, y: 0 }, { w: 8, h: 8, d: 8 }, face)).toEqual({ face, ...rect });
  });

  it("uses slim arms, and the right limbs without overlays for the old format", () => {
    const slim = skinParts(true, false);
    expect(slim.find((part) => part.name === "arm-l")).toMatchObject({ size: { w: 3 }, base: { x: 32, y: 48 }, overlay: { x: 48, y: 48 } });
    expect(faceRect({ x: 40, y: 16 }, { w: 3, h: 12, d: 4 }, "b")).toEqual({ face: "b", x: 51, y: 20, w: 3, h: 12 });
    const old = skinParts(false, true);
    expect(old.find((part) => part.name === "leg-l")).toMatchObject({ base: { x: 0, y: 16 }, overlay: null });
    expect(old.find((part) => part.name === "head")?.overlay).toEqual({ x: 32, y: 0 });
  });
});

describe("the client's icons", () => {
  // Every name the client draws an icon by: its modules', its pages' and those in its markup.
  const named = [
    ...MODULES.map((module) => module.icon),
    ...["modules", "server", "layers", "check", "download"],
    ...readdirSync(__dirname)
      .filter((name) => name.endsWith(".tsx"))
      .flatMap((name) => [...readFileSync(`${__dirname}/${name}`, "utf8").matchAll(/<ClientIcon name="(\w+)"/g)].map((match) => match[1])),
  ];

  it("draw every icon the client names, its own or the launcher's", () => {
    expect(named.length).toBeGreaterThan(MODULES.length);
    expect(named.filter((name) => clientIconPaths(name).length === 0)).toEqual([]);
  });
});
