import { invoke } from "../bridge";
import type { LanguageCode } from "../texts/languages";
import { markText } from "../texts/translate";

// The community server list as the native side answers it, and the rules every server view
// shares: countries, addresses, descriptions, latency classes, vote cool-downs and sorting.

export interface Server {
  id: string;
  name: string;
  address: string;
  port?: number | null;
  country: string;
  languages: string[];
  tags: string[];
  description: Record<string, string>;
  versions: string;
  website?: string | null;
  discord?: string | null;
  sponsored: boolean;
  featured: boolean;
}

export interface ServerStatus {
  online: boolean;
  players: number | null;
  max_players: number | null;
  version: string | null;
  motd: string | null;
  favicon: string | null;
  latency_ms: number | null;
}

export interface Vote {
  votes: number;
  last_vote?: number;
  rating?: number | null;
  favorite?: boolean;
}

export type ServerSort = "featured" | "players" | "latency" | "votes" | "rating" | "name";

export const OFFLINE_STATUS: ServerStatus = {
  online: false,
  players: null,
  max_players: null,
  version: null,
  motd: null,
  favicon: null,
  latency_ms: null,
};

export const SERVER_LIST_FAILED = markText("Sunucu listesi alınamadı.");

// The countries the interface names, by code.
export const COUNTRY_NAMES: Record<string, string> = {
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

const HOME_COUNTRIES: Partial<Record<LanguageCode, readonly string[]>> = {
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

// The countries whose servers a player of the display language looks for first.
export function homeCountries(language: LanguageCode): readonly string[] {
  return HOME_COUNTRIES[language] ?? [];
}

export const serverAddress = (server: Pick<Server, "address" | "port">) =>
  server.port === undefined || server.port === null ? server.address : `${server.address}:${server.port}`;

// The description in the display language, else English, else Turkish, else none.
export function serverDescription(server: Pick<Server, "description">, language: LanguageCode): string {
  const { description } = server;
  return description?.[language] ?? description?.en ?? description?.tr ?? "";
}

export function latencyClass(milliseconds: number): "good" | "ok" | "bad" {
  if (milliseconds < 70) return "good";
  if (milliseconds < 160) return "ok";
  return "bad";
}

const DAY_SECONDS = 86_400;

// Seconds until the player may vote for the server again.
export function voteCooldown(vote: Vote | undefined, nowSeconds: number): number {
  if (!vote?.last_vote) return 0;
  return Math.max(0, vote.last_vote + DAY_SECONDS - nowSeconds);
}

export const serverRank = (server: Pick<Server, "sponsored" | "featured">) => (server.sponsored ? 2 : 0) + (server.featured ? 1 : 0);

const playersOf = (status: ServerStatus | undefined) => (status?.online ? (status.players ?? 0) : -1);
const latencyOf = (status: ServerStatus | undefined) => status?.latency_ms ?? Number.MAX_SAFE_INTEGER;

// The servers in the chosen order; the list given is left as it is.
export function sortServers(
  servers: readonly Server[],
  sort: ServerSort,
  statuses: Readonly<Record<string, ServerStatus>>,
  votes: Readonly<Record<string, Vote>>,
  locale: string,
): Server[] {
  const players = (server: Server) => playersOf(statuses[server.id]);
  const byPlayers = (a: Server, b: Server) => players(b) - players(a);
  const compare: Record<ServerSort, (a: Server, b: Server) => number> = {
    featured: (a, b) => serverRank(b) - serverRank(a) || byPlayers(a, b),
    players: byPlayers,
    votes: (a, b) => (votes[b.id]?.votes ?? 0) - (votes[a.id]?.votes ?? 0) || byPlayers(a, b),
    rating: (a, b) => (votes[b.id]?.rating ?? 0) - (votes[a.id]?.rating ?? 0) || byPlayers(a, b),
    latency: (a, b) => latencyOf(statuses[a.id]) - latencyOf(statuses[b.id]),
    name: (a, b) => a.name.localeCompare(b.name, locale),
  };
  return [...servers].sort(compare[sort]);
}

// Reads the server list; an answer without a server array counts as a failure.
export async function loadServers(): Promise<Server[]> {
  const answer = await invoke<{ servers?: unknown }>("servers_list", {});
  if (!answer || !Array.isArray(answer.servers)) throw SERVER_LIST_FAILED;
  return answer.servers as Server[];
}

// The stored votes, keeping only the records that hold a vote count; a failure gives none.
export async function loadVotes(): Promise<Record<string, Vote>> {
  try {
    const answer = await invoke<Record<string, unknown>>("servers_votes", {});
    return acceptedVotes(answer);
  } catch {
    return {};
  }
}

export function acceptedVotes(answer: unknown): Record<string, Vote> {
  if (typeof answer !== "object" || answer === null) return {};
  return Object.fromEntries(
    Object.entries(answer).filter(
      (entry): entry is [string, Vote] => typeof entry[1] === "object" && entry[1] !== null && typeof (entry[1] as Vote).votes === "number",
    ),
  );
}

// One server's status; a failed ping, or an answer without an online flag, reads as offline.
export async function pingServer(id: string): Promise<ServerStatus> {
  try {
    const status = await invoke<ServerStatus>("server_ping", { id });
    return typeof status?.online === "boolean" ? status : OFFLINE_STATUS;
  } catch {
    return OFFLINE_STATUS;
  }
}

// Pings every id once with the given number of workers sharing one queue, handing each status
// over as it comes; stops taking ids once cancelled.
export async function pingAll(
  ids: readonly string[],
  workers: number,
  onStatus: (id: string, status: ServerStatus) => void,
  cancelled: () => boolean = () => false,
): Promise<void> {
  const queue = [...ids];
  const worker = async () => {
    for (let id = queue.shift(); id !== undefined && !cancelled(); id = queue.shift()) {
      const status = await pingServer(id);
      if (!cancelled()) onStatus(id, status);
    }
  };
  await Promise.all(Array.from({ length: Math.min(workers, ids.length) }, worker));
}
