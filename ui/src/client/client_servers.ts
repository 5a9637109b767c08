import type { LanguageCode } from "../texts/languages";
import { inScope, serverDescription, tagName } from "../servers/server_rules";
import type { Scope, Server, Vote } from "../servers/types";

// The client Servers page's own rules: its scopes, countries, tags and search.

// Kept apart from the launcher's server panel's region (servers/scope.ts).
export const CLIENT_SCOPE_KEY = "zclient-server-scope";
export const TAGS_SHOWN = 12;

// The scope in force: the home scope of a language none of whose countries has a server is all.
export function effectiveScope(scope: Scope, servers: readonly Server[], home: readonly string[]): Scope {
  return scope === "home" && !servers.some((server) => home.includes(server.country)) ? "all" : scope;
}

// Every country of the list with its number of servers, the largest first, then by code.
export function countryCounts(servers: readonly Server[]): { country: string; count: number }[] {
  const counts = new Map<string, number>();
  servers.forEach((server) => counts.set(server.country, (counts.get(server.country) ?? 0) + 1));
  return [...counts].map(([country, count]) => ({ country, count })).sort((a, b) => b.count - a.count || (a.country < b.country ? -1 : 1));
}

// The tag chips on show: all when expanded, else the first ones and any selected one.
export function visibleTags(tags: readonly { tag: string; count: number }[], selected: readonly string[], expanded: boolean) {
  return expanded ? [...tags] : tags.filter((entry, index) => index < TAGS_SHOWN || selected.includes(entry.tag));
}

// The description in the display language, falling back to any language the server has.
export const describeServer = (server: Server, language: LanguageCode) =>
  serverDescription(server, language) || Object.values(server.description ?? {})[0] || "";

function searchText(server: Server, language: LanguageCode): string {
  return [server.name, server.address, server.tags.join(" "), server.tags.map(tagName).join(" "), describeServer(server, language), server.versions ?? ""].join(" ");
}

// The servers in the scope that carry every selected tag and, with a query, whose name, address,
// tags, description or versions hold it.
export function filterServers(
  servers: readonly Server[],
  options: { scope: Scope; home: readonly string[]; votes: Readonly<Record<string, Vote>>; tags: readonly string[]; query: string; language: LanguageCode; locale: string },
): Server[] {
  const query = options.query.trim().toLocaleLowerCase(options.locale);
  return servers.filter(
    (server) =>
      inScope(server, options.scope, options.home, options.votes) &&
      options.tags.every((tag) => server.tags.includes(tag)) &&
      (query === "" || searchText(server, options.language).toLocaleLowerCase(options.locale).includes(query)),
  );
}
