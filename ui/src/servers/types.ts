// The community server records as the native side answers them, and the server list's own
// choices.

export type { Server, ServerStatus, Vote } from "../bridge";

export type Scope = "home" | "all" | "fav" | string;
export type ServerSort = "featured" | "players" | "votes" | "rating" | "latency" | "name";
