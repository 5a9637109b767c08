import { invoke } from "../bridge";
import { drainPingQueue } from "../servers/ping_pass";
import { acceptedStatus, acceptedVotes, COUNTRIES, countryName, homeCountries } from "../servers/server_rules";
import type { Server, ServerStatus, Vote } from "../servers/types";
import type { LanguageCode } from "../texts/languages";
import { markText } from "../texts/translate";

// How the client mode reads the community server list: once per page, every chosen server
// pinged once, a failed ping counting as offline.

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

// The display language's home countries, whether or not the list has servers there.
export const languageHomeCountries = (language: LanguageCode) =>
  homeCountries(language, Object.keys(COUNTRIES).map((country) => ({ country }) as Server));

// A country's translated name, else its code in upper case.
export const clientCountryName = (code: string) => (code in COUNTRIES ? countryName(code) : code.toUpperCase());

// Reads the server list; an answer without a server array counts as a failure.
export async function loadServers(): Promise<Server[]> {
  const answer = await invoke("servers_list", {});
  if (!answer || !Array.isArray(answer.servers)) throw SERVER_LIST_FAILED;
  return answer.servers as Server[];
}

// The stored votes; a failure gives none.
export async function loadVotes(): Promise<Record<string, Vote>> {
  return acceptedVotes(await invoke("servers_votes", {}).catch(() => null));
}

async function pingServer(id: string): Promise<ServerStatus> {
  try {
    return acceptedStatus(await invoke("server_ping", { id })) ?? OFFLINE_STATUS;
  } catch {
    return OFFLINE_STATUS;
  }
}

// Pings every id once with the given number of workers sharing one queue, handing each status
// over as it comes; stops taking ids once cancelled.
export function pingAll(
  ids: readonly string[],
  workers: number,
  onStatus: (id: string, status: ServerStatus) => void,
  cancelled: () => boolean = () => false,
): Promise<void> {
  const pingOne = async (id: string) => {
    const status = await pingServer(id);
    if (!cancelled()) onStatus(id, status);
  };
  return drainPingQueue(ids, workers, pingOne, cancelled);
}
