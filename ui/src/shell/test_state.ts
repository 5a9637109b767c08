import type { AppState } from "./types";

// A launcher state for tests: a first start's, with no account, profile or version; tests
// overlay what they need.
export const FIRST_START_STATE: AppState = {
  quick_profile: null,
  accounts: [],
  profiles: [],
  selected_account: null,
  selected_profile: null,
  settings: { microsoft_client_id: "", discord_client_id: "", java_path: "", memory_mb: 4096 },
  versions: [],
  selected_version: null,
  status: "",
  busy: false,
  running: false,
  game_ready: false,
  load_failed: false,
  lock_refusal: null,
  java_status: null,
  news_loading: false,
  news_error: false,
  job: null,
};
