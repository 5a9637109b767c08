import type { AppState } from "./types";

// A command's answer and the events of the job it started travel on different roads: a job
// that ends at once can have its end, and the idle state sent after it, arrive before the
// answer, whose state was taken when the job began and still says busy. The shell counts the
// job ends it hears; a busy state answered to a command sent before one of them is outdated,
// and the state is read again.
let endsHeard = 0;

export function noteJobEnd(): void {
  endsHeard += 1;
}

// Taken when a command is sent, to judge its answer by.
export function replyMark(): number {
  return endsHeard;
}

// Whether the state answered to a command sent at the mark may be older than a job end heard
// since: it says busy, and a job has ended after the command was sent.
export function outdatedBusy(state: AppState, mark: number): boolean {
  return state.busy && endsHeard !== mark;
}
