import { isCancellation } from "./notices";

// The activity log: one line per job of the core, with the time it began and how it ended, the
// job's progress steps folded into it, and one line for each other text of the session.
//
// The core sends a job's texts as status events, the job's end as an ending event, and after each
// batch of events the state, whose busy flag says whether a job runs. A status text that comes
// while no job line is open starts a line that the following busy state turns into the job's line;
// a job started and ended within one batch is recognised by its ending.

export type Outcome = "running" | "done" | "failed" | "cancelled";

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
  // The failure text of a job that just ended: the core repeats it as a status right after.
  repeated: string | null;
  next: number;
}

export type LogInput =
  | { kind: "status"; text: string; at: number }
  | { kind: "ended"; failure: string | null; at: number }
  | { kind: "state"; busy: boolean }
  // A text of the page itself: a refused or cancelled command, or a notice (no outcome).
  | { kind: "note"; text: string; at: number; outcome: Outcome | null };

// The log keeps the last 60 lines of the session, oldest first.
export const LOG_LIMIT = 60;

export const EMPTY_LOG: ActivityLog = { lines: [], pending: null, repeated: null, next: 1 };

// The job line still running; a notice of the page may have come after it.
const openJob = (log: ActivityLog) => [...log.lines].reverse().find((line) => line.outcome === "running") ?? null;

const replaced = (log: ActivityLog, line: LogLine, change: Partial<LogLine>): readonly LogLine[] =>
  log.lines.map((entry) => (entry.id === line.id ? { ...entry, ...change } : entry));

function appended(log: ActivityLog, text: string, at: number, outcome: Outcome | null): ActivityLog {
  const lines = [...log.lines, { id: log.next, at, text, latest: text, outcome }];
  return { ...log, lines: lines.length > LOG_LIMIT ? lines.slice(lines.length - LOG_LIMIT) : lines, next: log.next + 1 };
}

export const endedAs = (failure: string | null): Outcome => (failure === null ? "done" : isCancellation(failure) ? "cancelled" : "failed");

export function logActivity(log: ActivityLog, input: LogInput): ActivityLog {
  switch (input.kind) {
    case "status": {
      if (log.repeated === input.text) return { ...log, repeated: null };
      const current = { ...log, repeated: null };
      const job = openJob(current);
      if (job) return { ...current, lines: replaced(current, job, { latest: input.text }) };
      const pending = current.lines.find((line) => line.id === current.pending);
      if (pending) return { ...current, lines: replaced(current, pending, { latest: input.text }) };
      const next = appended(current, input.text, input.at, null);
      return { ...next, pending: next.lines[next.lines.length - 1].id };
    }
    case "state": {
      const pending = log.lines.find((line) => line.id === log.pending);
      const job = openJob(log);
      if (input.busy && pending && !job) return { ...log, lines: replaced(log, pending, { outcome: "running" }), pending: null };
      // A job whose end the log did not see is over once the core is idle again.
      if (!input.busy && job) return { ...log, lines: replaced(log, job, { outcome: "done" }), pending: null };
      return { ...log, pending: null };
    }
    case "ended": {
      const job = openJob(log) ?? log.lines.find((line) => line.id === log.pending);
      const outcome = endedAs(input.failure);
      const change = input.failure === null ? { outcome } : { outcome, latest: input.failure };
      if (job) return { ...log, lines: replaced(log, job, change), pending: null, repeated: input.failure };
      if (input.failure === null) return log;
      return { ...appended(log, input.failure, input.at, outcome), pending: null, repeated: input.failure };
    }
    case "note":
      return appended({ ...log, repeated: null }, input.text, input.at, input.outcome);
  }
}
