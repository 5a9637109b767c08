import type { LanguageCode } from "../texts/languages";
import { markText } from "../texts/translate";
import { serverDescription, type Server, type ServerSort, type ServerStatus, type Vote } from "../servers/server_rules";

// The client Servers page's own rules: its scopes, countries, tags and search.

export type ClientScope = string; // "home", "all", "fav" or a country code

export const SCOPE_KEY = "zclient-server-scope";
export const TAGS_SHOWN = 12;

export const CLIENT_SORTS: readonly { value: ServerSort; text: string }[] = [
  { value: "featured", text: markText("Önerilen") },
  { value: "players", text: markText("En kalabalık") },
  { value: "latency", text: markText("En düşük gecikme") },
  { value: "votes", text: markText("En çok oyladıklarım") },
  { value: "rating", text: markText("En yüksek puanım") },
  { value: "name", text: markText("A–Z") },
];

export function storedScope(): ClientScope {
  try {
    return localStorage.getItem(SCOPE_KEY) || "home";
  } catch {
    return "home";
  }
}

export function storeScope(scope: ClientScope): void {
  try {
    localStorage.setItem(SCOPE_KEY, scope);
  } catch {
    // The scope is only a view preference; the page works without it.
  }
}

export function inScope(server: Server, scope: ClientScope, home: readonly string[], votes: Readonly<Record<string, Vote>>): boolean {
  if (scope === "all") return true;
  if (scope === "fav") return votes[server.id]?.favorite === true;
  if (scope === "home") return home.includes(server.country);
  return server.country === scope;
}

// The scope in force: the home scope of a language none of whose countries has a server is all.
export function effectiveScope(scope: ClientScope, servers: readonly Server[], home: readonly string[]): ClientScope {
  return scope === "home" && !servers.some((server) => home.includes(server.country)) ? "all" : scope;
}

const byCountThenName = <T extends { count: number }>(name: (entry: T) => string) => (a: T, b: T) =>
  b.count - a.count || (name(a) < name(b) ? -1 : name(a) > name(b) ? 1 : 0);

function counted(values: readonly string[]): { value: string; count: number }[] {
  const counts = new Map<string, number>();
  values.forEach((value) => counts.set(value, (counts.get(value) ?? 0) + 1));
  return [...counts].map(([value, count]) => ({ value, count })).sort(byCountThenName((entry) => entry.value));
}

// Every country of the list with its number of servers, the largest first.
export const countryCounts = (servers: readonly Server[]) => counted(servers.map((server) => server.country));

// The tags of the given servers with their counts, the commonest first.
export const tagCounts = (servers: readonly Server[]) => counted(servers.flatMap((server) => server.tags));

// The tag chips on show: all when expanded, else the first ones and any selected one.
export function visibleTags(tags: readonly { value: string; count: number }[], selected: readonly string[], expanded: boolean) {
  return expanded ? [...tags] : tags.filter((tag, index) => index < TAGS_SHOWN || selected.includes(tag.value));
}

// The description in the display language, falling back to any language the server has.
export const describeServer = (server: Server, language: LanguageCode) =>
  serverDescription(server, language) || Object.values(server.description ?? {})[0] || "";

function searchText(server: Server, language: LanguageCode): string {
  return [server.name, server.address, server.tags.join(" "), describeServer(server, language), server.versions ?? ""].join(" ");
}

// The servers in the scope that carry every selected tag and, with a query, whose name, address,
// tags, description or versions hold it.
export function filterServers(
  servers: readonly Server[],
  options: { scope: ClientScope; home: readonly string[]; votes: Readonly<Record<string, Vote>>; tags: readonly string[]; query: string; language: LanguageCode; locale: string },
): Server[] {
  const query = options.query.trim().toLocaleLowerCase(options.locale);
  return servers.filter(
    (server) =>
      inScope(server, options.scope, options.home, options.votes) &&
      options.tags.every((tag) => server.tags.includes(tag)) &&
      (query === "" || searchText(server, options.language).toLocaleLowerCase(options.locale).includes(query)),
  );
}

// The players on every server that answered online.
export const onlineTotal = (statuses: Readonly<Record<string, ServerStatus>>) =>
  Object.values(statuses).reduce((sum, status) => sum + (status.online ? (status.players ?? 0) : 0), 0);

// The cool-down as whole hours and the rest in minutes, rounded up.
export function cooldownParts(seconds: number): { h: number; m: number } {
  return { h: Math.floor(seconds / 3600), m: Math.ceil((seconds % 3600) / 60) };
}
