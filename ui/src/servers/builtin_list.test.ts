import { readFileSync } from "node:fs";
import { join } from "node:path";
import { env } from "node:process";

import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { LANGUAGE_CODES } from "../texts/languages";
import { loadLanguage, setCurrentLanguage } from "../texts/translate";
import { serverDescription, tagName, visibleServers } from "./server_rules";
import type { Server } from "./types";

// The list of servers the program carries, beside the native sources.
const nativeFolder = env.ZENVARLAUNCHER_NATIVE_SOURCES ?? join(__dirname, "../../../src");
const servers = (JSON.parse(readFileSync(join(nativeFolder, "community", "builtin_servers.json"), "utf8")) as { servers: Server[] }).servers;

// The tags that are a game mode's or a mod's own name, the same in every language.
const OWN_NAMES = new Set(["SkyBlock", "BedWars", "SkyWars", "EggWars", "RPG", "MMO", "SMP", "Pixelmon", "CityBuild", "PvP", "HG"]);

describe("the built-in servers", () => {
  beforeAll(() => Promise.all(LANGUAGE_CODES.map(loadLanguage)));
  afterAll(() => setCurrentLanguage("tr"));

  it("are described in every language of the interface", () => {
    expect(servers.length).toBeGreaterThan(5);
    for (const server of servers) {
      for (const language of LANGUAGE_CODES) {
        const description = serverDescription(server, language);
        expect(description, `${server.id} ${language}`).toBe(server.description[language]);
        if (language !== "en") expect(description, `${server.id} ${language}`).not.toBe(server.description.en);
      }
    }
  });

  // A kind of server is read in the player's language; a new tag is either one of those kinds
  // or a name of its own.
  it("name their kinds in every language", () => {
    const tags = new Set(servers.flatMap((server) => server.tags));
    const kinds = [...tags].filter((tag) => !OWN_NAMES.has(tag));
    expect(kinds.sort()).toEqual(["Anarchy", "Economy", "Minigames", "Parkour", "Prison", "Survival", "Vanilla"]);
    setCurrentLanguage("ru");
    expect(kinds.map(tagName).sort()).toEqual(["Анархия", "Ванильный геймплей", "Выживание", "Мини-игры", "Паркур", "Тюрьма", "Экономика"]);
    setCurrentLanguage("hi");
    expect(kinds.filter((tag) => /[A-Za-z]/.test(tagName(tag)))).toEqual([]);
    setCurrentLanguage("de");
    expect(kinds.map(tagName).sort()).toEqual(["Anarchie", "Gefängnis", "Minispiele", "Parkour", "Vanilla-Gameplay", "Wirtschaft", "Überleben"]);
    for (const language of LANGUAGE_CODES) {
      setCurrentLanguage(language);
      for (const tag of OWN_NAMES) expect(tagName(tag)).toBe(tag);
    }
  });

  it("are found by a kind's name in the player's language", () => {
    setCurrentLanguage("ru");
    const view = { home: [], votes: {}, statuses: {}, locale: "ru" };
    const found = visibleServers(servers, { scope: "all", tags: [], query: "выживание", sort: "name" }, view).map((server) => server.id);
    expect(found.sort()).toEqual(servers.filter((server) => server.tags.includes("Survival")).map((server) => server.id).sort());
    expect(found.length).toBeGreaterThan(0);
  });
});
