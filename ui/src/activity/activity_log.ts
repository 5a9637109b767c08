import type { JobEnd } from "../shell/shell_rules";

// The activity log: one line per job of the core, with the time it began and how it ended, the
// job's progress steps folded into it, and one line for each other text of the session.
//
// The core numbers every job it starts and sends the job's texts as status events carrying that
// number and, last of all, the job's end under the same number. A job's line opens at its first
// text (or at its end when the page saw no text of it), takes every later text of that number,
// and is closed by its own end and by nothing else: jobs that overlap (a sign-in the client mod
// hands over while the game runs) each keep their own line. A text of no job is a line of its own.

export type Outcome = "running" | "done" | "failed" | "cancelled" | "needs_java";

export interface LogLine {
  id: number;
  // When the line began, in milliseconds since the epoch.
  at: number;
  // The native text that began the line, and the latest one folded into it (the same when none
  // was).
  text: string;
  latest: string;
  // How the job ended, or that it still runs; null for a line that is no job.
  outcome: Outcome | null;
  // The number of the core's job the line follows; null for a line that is no job.
  job: number | null;
}

export interface ActivityLog {
  lines: readonly LogLine[];
  next: number;
}

export type LogInput =
  // A text of the core, with the number of its job (null for a text of no job).
  | { kind: "status"; text: string; job: number | null; at: number }
  | { kind: "ended"; end: JobEnd; job: number | null; at: number }
  // A text of the page itself: a refused or cancelled command, or a notice (no outcome).
  | { kind: "note"; text: string; at: number; outcome: Outcome | null };

// The log keeps the last 60 lines of the session, oldest first.
export const LOG_LIMIT = 60;

export const EMPTY_LOG: ActivityLog = { lines: [], next: 1 };

// The running line of the job with that number, if the log still holds it.
const openLine = (log: ActivityLog, job: number | null) =>
  job === null ? null : (log.lines.find((line) => line.job === job && line.outcome === "running") ?? null);

const replaced = (log: ActivityLog, line: LogLine, change: Partial<LogLine>): readonly LogLine[] =>
  log.lines.map((entry) => (entry.id === line.id ? { ...entry, ...change } : entry));

function appended(log: ActivityLog, text: string, at: number, outcome: Outcome | null, job: number | null = null): ActivityLog {
  const lines = [...log.lines, { id: log.next, at, text, latest: text, outcome, job }];
  return { lines: lines.length > LOG_LIMIT ? lines.slice(lines.length - LOG_LIMIT) : lines, next: log.next + 1 };
}

export function logActivity(log: ActivityLog, input: LogInput): ActivityLog {
  switch (input.kind) {
    case "status": {
      const line = openLine(log, input.job);
      if (line) return { ...log, lines: replaced(log, line, { latest: input.text }) };
      // A job's first text opens its line; a text of no job, or one that came after its job
      // ended, stands alone.
      const opens = input.job !== null && !log.lines.some((entry) => entry.job === input.job);
      return opens ? appended(log, input.text, input.at, "running", input.job) : appended(log, input.text, input.at, null);
    }
    case "ended": {
      const line = openLine(log, input.job);
      const { outcome, text } = input.end;
      // A job done keeps its last step; any other end says why.
      const change = outcome === "done" ? { outcome } : { outcome, latest: text };
      if (line) return { ...log, lines: replaced(log, line, change) };
      // The end of a job whose texts the page did not see is its line.
      return appended(log, text, input.at, outcome, input.job);
    }
    case "note":
      return appended(log, input.text, input.at, input.outcome);
  }
}
