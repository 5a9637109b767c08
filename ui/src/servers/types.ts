// The community server records as the native side answers them.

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

export type Scope = "home" | "all" | "fav" | string;
export type ServerSort = "featured" | "players" | "votes" | "rating" | "latency" | "name";
