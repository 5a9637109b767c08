import type { LanguageCode } from "../texts/languages";
import { markText, translate } from "../texts/translate";
import type { Scope, Server, ServerSort, ServerStatus, Vote } from "./types";

// The countries the interface can name, in the order of its table.
export const COUNTRIES: Record<string, string> = {
  tr: markText("Türkiye"),
  us: markText("ABD"),
  gb: markText("Birleşik Krallık"),
  de: markText("Almanya"),
  es: markText("İspanya"),
  cl: markText("Şili"),
  fr: markText("Fransa"),
  in: markText("Hindistan"),
  it: markText("İtalya"),
  pl: markText("Polonya"),
  br: markText("Brezilya"),
  ru: markText("Rusya"),
  nl: markText("Hollanda"),
  id: markText("Endonezya"),
  pt: markText("Portekiz"),
};

// The countries whose servers a player of each display language sees first.
const HOME_COUNTRIES: Record<LanguageCode, string[]> = {
  tr: ["tr"],
  en: ["us", "gb"],
  de: ["de"],
  es: ["es", "cl"],
  fr: ["fr"],
  hi: ["in"],
  it: ["it"],
  pl: ["pl"],
  pt: ["br", "pt"],
  ru: ["ru"],
};

export const SORTS: readonly { value: ServerSort; text: string }[] = [
  { value: "featured", text: markText("Önerilen") },
  { value: "players", text: markText("En kalabalık") },
  { value: "votes", text: markText("En çok oyladıklarım") },
  { value: "rating", text: markText("En yüksek puanım") },
  { value: "latency", text: markText("En düşük gecikme") },
  { value: "name", text: markText("A–Z") },
];

// The kinds of server that the lists name in English, shown in the display language ("Economy"
// is the same word as the mod category's). Any other tag is a game mode's own name (SkyBlock,
// BedWars, PvP) and is shown as the list writes it.
const TAG_NAMES: Record<string, string> = {
  Minigames: markText("Mini oyunlar"),
  Survival: markText("Hayatta kalma"),
  Anarchy: markText("Anarşi"),
  Economy: markText("Ekonomi"),
  Prison: markText("Hapishane"),
  Parkour: markText("Parkur"),
  Vanilla: markText("Vanilla oynanış"),
};

export const VOTE_COOLDOWN_SECONDS = 86_400;

export function countryName(code: string): string {
  return code in COUNTRIES ? translate(COUNTRIES[code]) : code;
}

// A server's tag as the player reads it.
export function tagName(tag: string): string {
  return Object.hasOwn(TAG_NAMES, tag) ? translate(TAG_NAMES[tag]) : tag;
}

export function serverAddress(server: Server): string {
  return server.port != null ? `${server.address}:${server.port}` : server.address;
}

export function serverDescription(server: Server, language: LanguageCode): string {
  return server.description[language] ?? server.description.en ?? server.description.tr ?? "";
}

export function latencyClass(ms: number): "good" | "ok" | "bad" {
  return ms < 70 ? "good" : ms < 160 ? "ok" : "bad";
}

// Seconds until the server can be voted for again.
export function voteCooldown(vote: Vote | undefined, nowSeconds: number): number {
  return vote?.last_vote ? Math.max(0, vote.last_vote + VOTE_COOLDOWN_SECONDS - nowSeconds) : 0;
}

// The cooldown in whole hours and minutes, the minutes taken upwards: what is left of the last
// minute still reads as a minute, never as none.
export function cooldownParts(seconds: number): { hours: number; minutes: number } {
  const minutes = Math.ceil(seconds / 60);
  return { hours: Math.floor(minutes / 60), minutes: minutes % 60 };
}

// The home countries of a language that have at least one server in the list.
export function homeCountries(language: LanguageCode, servers: readonly Server[]): string[] {
  return HOME_COUNTRIES[language].filter((code) => servers.some((server) => server.country === code));
}

// A status answer is taken only when it says whether the server is online.
export function acceptedStatus(value: unknown): ServerStatus | null {
  return typeof value === "object" && value !== null && typeof (value as ServerStatus).online === "boolean" ? (value as ServerStatus) : null;
}

// The vote records of a votes answer: the values that are objects with a numeric count.
export function acceptedVotes(value: unknown): Record<string, Vote> {
  const votes: Record<string, Vote> = {};
  if (typeof value !== "object" || value === null) return votes;
  for (const [id, vote] of Object.entries(value)) {
    if (typeof vote === "object" && vote !== null && typeof (vote as Vote).votes === "number") votes[id] = vote as Vote;
  }
  return votes;
}

export function inScope(server: Server, scope: Scope, home: readonly string[], votes: Record<string, Vote>): boolean {
  if (scope === "all") return true;
  if (scope === "fav") return votes[server.id]?.favorite === true;
  if (scope === "home") return home.length > 0 ? home.includes(server.country) : server.featured;
  return server.country === scope;
}

export interface ServerFilter {
  scope: Scope;
  tags: readonly string[];
  query: string;
  sort: ServerSort;
}

export interface ServerView {
  home: readonly string[];
  votes: Record<string, Vote>;
  statuses: Record<string, ServerStatus>;
  locale: string;
}

// The shown servers in their order. A query searches every scope.
export function visibleServers(servers: readonly Server[], filter: ServerFilter, view: ServerView): Server[] {
  const query = filter.query.trim().toLocaleLowerCase(view.locale);
  const shown = servers.filter((server) => {
    if (query === "" && !inScope(server, filter.scope, view.home, view.votes)) return false;
    if (filter.tags.length > 0 && !server.tags.some((tag) => filter.tags.includes(tag))) return false;
    if (query === "") return true;
    const text = [server.name, server.address, server.tags.join(" "), server.tags.map(tagName).join(" "), countryName(server.country)]
      .join(" ")
      .toLocaleLowerCase(view.locale);
    return text.includes(query);
  });
  return sortServers(shown, filter.sort, view);
}

export function sortServers(servers: Server[], sort: ServerSort, view: ServerView): Server[] {
  const players = (server: Server) => {
    const status = view.statuses[server.id];
    return status?.online ? (status.players ?? 0) : -1;
  };
  const latency = (server: Server) => view.statuses[server.id]?.latency_ms ?? Number.MAX_SAFE_INTEGER;
  const rank = (server: Server) => (server.sponsored ? 2 : 0) + (server.featured ? 1 : 0);
  const votes = (server: Server) => view.votes[server.id]?.votes ?? 0;
  const rating = (server: Server) => view.votes[server.id]?.rating ?? 0;
  const byPlayers = (a: Server, b: Server) => players(b) - players(a);
  const names = new Intl.Collator(view.locale);
  const orders: Record<ServerSort, (a: Server, b: Server) => number> = {
    featured: (a, b) => rank(b) - rank(a) || byPlayers(a, b),
    players: byPlayers,
    votes: (a, b) => votes(b) - votes(a) || byPlayers(a, b),
    rating: (a, b) => rating(b) - rating(a) || byPlayers(a, b),
    latency: (a, b) => latency(a) - latency(b),
    name: (a, b) => names.compare(a.name, b.name),
  };
  return [...servers].sort(orders[sort]);
}

// Every tag of the list with its count, the most used first, then by name.
export function tagCounts(servers: readonly Server[]): { tag: string; count: number }[] {
  const counts = new Map<string, number>();
  for (const server of servers) for (const tag of server.tags) counts.set(tag, (counts.get(tag) ?? 0) + 1);
  return [...counts].map(([tag, count]) => ({ tag, count })).sort((a, b) => b.count - a.count || (a.tag < b.tag ? -1 : a.tag > b.tag ? 1 : 0));
}

// The players on the servers that answered online.
export function onlineTotal(statuses: Readonly<Record<string, ServerStatus>>): number {
  return Object.values(statuses).reduce((sum, status) => sum + (status.online ? (status.players ?? 0) : 0), 0);
}

// The servers pinged together: the shown ones' ids, sorted and joined.
export function pingKey(servers: readonly Server[]): string {
  return servers
    .map((server) => server.id)
    .sort()
    .join(",");
}

// A server's own picture, only when its status carries it inline: the page loads nothing from
// elsewhere.
export function inlineFavicon(status: ServerStatus | undefined): string | null {
  const favicon = status?.favicon;
  return typeof favicon === "string" && favicon.startsWith("data:image/") ? favicon : null;
}
