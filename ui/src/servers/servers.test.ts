import { afterEach, describe, expect, it } from "vitest";

import { FIRST_START_STATE } from "../shell/test_state";
import type { AppState } from "../shell/types";
import { loadLanguage, setCurrentLanguage } from "../texts/translate";
import { joinAbility } from "./join";
import { startPingPass } from "./ping_pass";
import { acceptedStatus, acceptedVotes, cooldownParts, homeCountries, inlineFavicon, serverAddress, serverDescription, tagCounts, visibleServers, voteCooldown, type ServerFilter } from "./server_rules";
import type { Server, ServerStatus, Vote } from "./types";
import { expectedVote, settledVotes } from "./vote_changes";

const server = (id: string, country: string, extra: Partial<Server> = {}): Server => ({
  id,
  name: id,
  address: `${id}.example`,
  country,
  languages: [],
  tags: [],
  description: {},
  versions: "",
  sponsored: false,
  featured: false,
  ...extra,
});
const status = (players: number | null, latency: number | null = null, online = true): ServerStatus => ({
  online,
  players,
  max_players: null,
  version: null,
  motd: null,
  favicon: null,
  latency_ms: latency,
});
const filter = (change: Partial<ServerFilter> = {}): ServerFilter => ({ scope: "home", tags: [], query: "", sort: "name", ...change });
const ids = (servers: Server[]) => servers.map((entry) => entry.id);

afterEach(() => setCurrentLanguage("tr"));

describe("the visible server list", () => {
  const list = [
    server("ankara", "tr", { tags: ["PvP"] }),
    server("boston", "us", { featured: true, tags: ["SMP", "PvP"] }),
    server("london", "gb", { tags: ["Skyblock"] }),
    server("paris", "fr", { featured: true }),
  ];

  it("shows an English player the servers of the USA and Britain, finds countries by their English names, and shows the featured ones where no home country has a server", async () => {
    await loadLanguage("en");
    setCurrentLanguage("en");
    const home = homeCountries("en", list);
    expect(home).toEqual(["us", "gb"]);
    expect(ids(visibleServers(list, filter(), { home, votes: {}, statuses: {}, locale: "en" }))).toEqual(["boston", "london"]);
    expect(ids(visibleServers(list, filter({ query: "united states" }), { home, votes: {}, statuses: {}, locale: "en" }))).toEqual(["boston"]);
    const noHome = homeCountries("de", list);
    expect(noHome).toEqual([]);
    expect(ids(visibleServers(list, filter(), { home: noHome, votes: {}, statuses: {}, locale: "de" }))).toEqual(["boston", "paris"]);
  });

  it("searches every scope by name, address, kinds and country, and narrows by the chosen kinds", () => {
    const votes: Record<string, Vote> = { ankara: { votes: 0, favorite: true } };
    const view = { home: ["tr"], votes, statuses: {}, locale: "tr" };
    expect(ids(visibleServers(list, filter({ scope: "fav" }), view))).toEqual(["ankara"]);
    expect(ids(visibleServers(list, filter({ scope: "fav", query: "  LONDON " }), view))).toEqual(["london"]);
    expect(ids(visibleServers(list, filter({ scope: "fav", query: "fransa" }), view))).toEqual(["paris"]);
    expect(ids(visibleServers(list, filter({ scope: "all", tags: ["PvP", "Skyblock"] }), view))).toEqual(["ankara", "boston", "london"]);
    expect(ids(visibleServers(list, filter({ scope: "fr" }), view))).toEqual(["paris"]);
  });

  it("orders by each sort", () => {
    const ranked = [
      server("a", "tr", { sponsored: true }),
      server("b", "tr", { featured: true }),
      server("c", "tr"),
      server("d", "tr", { featured: true }),
    ];
    const statuses = { a: status(1, 200), b: status(10, 20), c: status(50, 90), d: status(null, null, false) };
    const votes: Record<string, Vote> = { c: { votes: 3, rating: 2 }, d: { votes: 3, rating: 5 }, a: { votes: 1 } };
    const order = (sort: ServerFilter["sort"]) => ids(visibleServers(ranked, filter({ scope: "all", sort }), { home: [], votes, statuses, locale: "tr" }));
    expect(order("featured")).toEqual(["a", "b", "d", "c"]);
    expect(order("players")).toEqual(["c", "b", "a", "d"]);
    expect(order("votes")).toEqual(["c", "d", "a", "b"]);
    expect(order("rating")).toEqual(["d", "c", "b", "a"]);
    expect(order("latency")).toEqual(["b", "c", "a", "d"]);
  });

  it("counts the kinds, the most used first, then by name", () => {
    expect(tagCounts(list)).toEqual([
      { tag: "PvP", count: 2 },
      { tag: "SMP", count: 1 },
      { tag: "Skyblock", count: 1 },
    ]);
  });
});

describe("the server records", () => {
  it("takes only statuses that say whether the server is online, and vote records with a count", () => {
    expect(acceptedStatus({ online: false })).toEqual({ online: false });
    expect(acceptedStatus({ online: "yes" })).toBeNull();
    expect(acceptedStatus(null)).toBeNull();
    expect(acceptedVotes({ a: { votes: 2 }, b: { votes: "2" }, c: null, d: 3 })).toEqual({ a: { votes: 2 } });
    expect(acceptedVotes("no")).toEqual({});
  });

  it("waits a day between votes: a vote 23 hours ago leaves one hour", () => {
    const now = 1_800_000_000;
    const cooldown = voteCooldown({ votes: 1, last_vote: now - 23 * 3600 }, now);
    expect(cooldown).toBe(3600);
    expect(cooldownParts(cooldown)).toEqual({ hours: 1, minutes: 0 });
    expect(voteCooldown({ votes: 1, last_vote: 0 }, now)).toBe(0);
    expect(voteCooldown({ votes: 1, last_vote: now - 90_000 }, now)).toBe(0);
  });

  it("words the vote cool-down in whole hours and minutes taken upwards", () => {
    const now = 1_000_000;
    const cooldown = voteCooldown({ votes: 1, last_vote: now - 86_400 + 90 }, now);
    expect(cooldown).toBe(90);
    expect(cooldownParts(cooldown)).toEqual({ hours: 0, minutes: 2 });
    expect(cooldownParts(1)).toEqual({ hours: 0, minutes: 1 });
    expect(cooldownParts(3_600 + 61)).toEqual({ hours: 1, minutes: 2 });
    expect(cooldownParts(3_599)).toEqual({ hours: 1, minutes: 0 });
  });

  it("writes the address with its port and the description in the display language, else English, else Turkish", () => {
    expect(serverAddress(server("a", "tr", { address: "127.0.0.1", port: 25570 }))).toBe("127.0.0.1:25570");
    expect(serverAddress(server("a", "tr", { address: "play.a.example" }))).toBe("play.a.example");
    const described = server("a", "tr", { description: { en: "English", tr: "Türkçe" } });
    expect(serverDescription(described, "de")).toBe("English");
    expect(serverDescription(described, "tr")).toBe("Türkçe");
    expect(serverDescription(server("a", "tr", { description: { tr: "Türkçe" } }), "fr")).toBe("Türkçe");
  });
});

describe("joining", () => {
  const quick = { id: "q", name: "Hızlı", kind: "Quick" as const, version: "1.21.4", loader: "Vanilla" as const, appearance: { description: "" } };
  const account = { id: "acc", name: "Oyuncu", uuid: "u", kind: "Local" as const };
  const state = (change: Partial<AppState>): AppState => ({ ...FIRST_START_STATE, ...change });

  it("needs an account and a game, and an idle launcher", () => {
    expect(joinAbility(state({ quick_profile: quick }))).toEqual({ possible: false, tooltip: "Önce bir hesap ekle." });
    expect(joinAbility(state({ accounts: [account], selected_account: "acc" }))).toEqual({ possible: false, tooltip: "Önce bir sürüm veya profil seç." });
    const ready = state({ accounts: [account], selected_account: "acc", quick_profile: quick });
    expect(joinAbility(ready)).toEqual({ possible: true, tooltip: "Seçili oyunla (1.21.4) katıl" });
    expect(joinAbility({ ...ready, running: true }).possible).toBe(false);
    expect(joinAbility({ ...ready, busy: true }).possible).toBe(false);
  });
});

describe("a ping pass", () => {
  it("keeps six pings in flight, hands on accepted statuses and drops everything after its cancel", async () => {
    const pending = new Map<string, { resolve: (value: unknown) => void; reject: (error: Error) => void }>();
    const ping = (id: string) => new Promise((resolve, reject) => pending.set(id, { resolve, reject }));
    const received: [string, ServerStatus][] = [];
    const cancel = startPingPass(["a", "b", "c", "d", "e", "f", "g", "h"], ping, (id, answer) => received.push([id, answer]));
    expect([...pending.keys()]).toEqual(["a", "b", "c", "d", "e", "f"]);
    pending.get("a")!.resolve({ online: true, players: 3 });
    pending.get("b")!.reject(new Error("Sunucu adresi çözülemedi."));
    pending.get("c")!.resolve({ broken: true });
    await Promise.resolve();
    await Promise.resolve();
    expect([...pending.keys()]).toEqual(["a", "b", "c", "d", "e", "f", "g", "h"]);
    expect(received).toEqual([["a", { online: true, players: 3 }]]);
    cancel();
    pending.get("g")!.resolve({ online: false });
    await Promise.resolve();
    expect(received).toHaveLength(1);
  });
});

describe("a server's own picture", () => {
  it.each([
    ["data:image/png;base64,iVBORw0KGgo=", "data:image/png;base64,iVBORw0KGgo="],
    ["https://tracker.example.net/icon.png", null],
    ["//tracker.example.net/icon.png", null],
    ["javascript:alert(1)", null],
    [null, null],
  ])("%s is shown as %s", (favicon, shown) => {
    expect(inlineFavicon({ ...status(1), favicon })).toBe(shown);
  });
});

describe("a change shown before its answer", () => {
  const none: Vote = { votes: 0, last_vote: 0, rating: null, favorite: false };
  it("counts a vote with its time, sets a rating or clears it with 0, and sets the favourite", () => {
    expect(expectedVote(undefined, { kind: "vote" }, 100)).toEqual({ ...none, votes: 1, last_vote: 100 });
    expect(expectedVote({ ...none, rating: 4 }, { kind: "rate", stars: 0 }, 100)).toEqual(none);
    expect(expectedVote(none, { kind: "favourite", favorite: true }, 100)).toEqual({ ...none, favorite: true });
  });

  it("takes the answer or puts the earlier record back, but never undoes a later change", () => {
    const first = expectedVote(none, { kind: "favourite", favorite: true }, 1);
    const confirmed = { ...first };
    expect(settledVotes({ a: first }, "a", first, { confirmed })).toEqual({ a: confirmed });
    expect(settledVotes({ a: first }, "a", first, { before: none })).toEqual({ a: none });
    expect(settledVotes({ a: first, b: none }, "a", first, { before: undefined })).toEqual({ b: none });
    const later = expectedVote(first, { kind: "favourite", favorite: false }, 2);
    expect(settledVotes({ a: later }, "a", first, { before: none })).toEqual({ a: later });
  });
});
