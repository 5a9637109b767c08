import type { LogLine } from "../activity/activity_log";
import type { JavaFailure } from "./shell_rules";
import type { AppState, NewsArticle, Run } from "./types";

// The shapes the shell and its pages share. This module imports no screen, so that every screen
// can take its props from here while the route table (./pages.tsx) imports the screens.

export type PageKey = "home" | "versions" | "mods" | "profiles" | "account" | "folder" | "activity" | "settings" | "modules" | "servers" | "editions";
export type HomeMode = "quick" | "profile";

export type { Run };

// What the shell hands to a page: the state and its commands, and the shell's own records.
export interface ShellPage {
  s: AppState;
  run: Run;
  go: (page: PageKey) => void;
  // A text for the toast and the activity log; a shorter text for the toast may be given.
  notice: (text: string, toast?: string) => void;
  log: readonly LogLine[];
  news: readonly NewsArticle[];
  progress: number | null;
  homeMode: HomeMode;
  setHomeMode: (mode: HomeMode) => void;
  onWorking: (working: boolean) => void;
  // Takes a state a command answered; with the reply mark taken when the command was sent
  // (./reply_order), a state the command's own job has outdated is read again.
  onState: (state: AppState, mark?: number) => void;
  // Opens Settings, with the row of that id shown and marked when one is given.
  goSettings: (row?: string) => void;
  settingsRow: string | null;
  create: () => void;
  // How the last Java check or download failed, until one goes well.
  javaFailure: JavaFailure | null;
}

// A page's entry in the navigation: its key, its label (a source text) and its icon's name.
export interface NavEntry {
  key: PageKey;
  label: string;
  icon: string;
}
