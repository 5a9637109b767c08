import type { JobEnd } from "../shell/shell_rules";

// The activity log: one line per job of the core, with the time it began and how it ended, the
// job's progress steps folded into it, and one line for each other text of the session.
//
// The core sends a job's texts as status events and, last of all, the job's end, which names how
// it ended; after each batch of events it sends the state, whose busy flag says whether a job
// runs. A status text that comes while no job line is open starts a line that a following busy
// state turns into the job's line; a job started and ended within one batch is closed by its end
// all the same. A line is closed by its job's end and by nothing else: an idle state says only
// that no job runs, not how the last one ended.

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
}

export interface ActivityLog {
  lines: readonly LogLine[];
  // The id of the line that began since the last state, which a busy state makes a job's line.
  pending: number | null;
  next: number;
}

export type LogInput =
  | { kind: "status"; text: string; at: number }
  | { kind: "ended"; end: JobEnd; at: number }
  | { kind: "state"; busy: boolean }
  // A text of the page itself: a refused or cancelled command, or a notice (no outcome).
  | { kind: "note"; text: string; at: number; outcome: Outcome | null };

// The log keeps the last 60 lines of the session, oldest first.
export const LOG_LIMIT = 60;

export const EMPTY_LOG: ActivityLog = { lines: [], pending: null, next: 1 };

// The job line still running; a notice of the page may have come after it.
const openJob = (log: ActivityLog) => [...log.lines].reverse().find((line) => line.outcome === "running") ?? null;

const replaced = (log: ActivityLog, line: LogLine, change: Partial<LogLine>): readonly LogLine[] =>
  log.lines.map((entry) => (entry.id === line.id ? { ...entry, ...change } : entry));

function appended(log: ActivityLog, text: string, at: number, outcome: Outcome | null): ActivityLog {
  const lines = [...log.lines, { id: log.next, at, text, latest: text, outcome }];
  return { ...log, lines: lines.length > LOG_LIMIT ? lines.slice(lines.length - LOG_LIMIT) : lines, next: log.next + 1 };
}

export function logActivity(log: ActivityLog, input: LogInput): ActivityLog {
  switch (input.kind) {
    case "status": {
      const job = openJob(log);
      if (job) return { ...log, lines: replaced(log, job, { latest: input.text }) };
      const pending = log.lines.find((line) => line.id === log.pending);
      if (pending) return { ...log, lines: replaced(log, pending, { latest: input.text }) };
      const next = appended(log, input.text, input.at, null);
      return { ...next, pending: next.lines[next.lines.length - 1].id };
    }
    case "state": {
      const pending = log.lines.find((line) => line.id === log.pending);
      if (input.busy && pending && !openJob(log)) return { ...log, lines: replaced(log, pending, { outcome: "running" }), pending: null };
      return { ...log, pending: null };
    }
    case "ended": {
      const job = openJob(log) ?? log.lines.find((line) => line.id === log.pending);
      const { outcome, text } = input.end;
      // A job done keeps its last step; any other end says why.
      const change = outcome === "done" ? { outcome } : { outcome, latest: text };
      if (job) return { ...log, lines: replaced(log, job, change), pending: null };
      // The end of a job whose beginning the page did not see: only an end to act on is told.
      if (outcome === "done") return log;
      return { ...appended(log, text, input.at, outcome), pending: null };
    }
    case "note":
      return appended(log, input.text, input.at, input.outcome);
  }
}
