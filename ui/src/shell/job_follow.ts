import { useEffect, useRef } from "preact/hooks";

import { listen } from "../bridge";
import type { JobEnd } from "./shell_rules";
import { coreEvent, type CoreEventMessage } from "./types";

// What a follower does with the ends it hears: `own` for the end of the job it follows, `other`
// (when given) for every other job's end.
export interface JobEndHandlers {
  own: (end: JobEnd) => void;
  other?: (end: JobEnd, job: number | null) => void;
}

// Picks the end of one job of the core out of the ends of every job, by the job's number: a
// screen that started a job reacts to that job's end and to no other. The number comes with the
// answer of the command that started the job; a job that ends at once may send its end before that
// answer arrives, so the ends heard while the answer is awaited are held until it comes, and then
// passed on as the followed job's or as others'.
export class JobEndFollower {
  private followed: number | "answer" | null = null;
  private held: { end: JobEnd; job: number | null }[] = [];

  constructor(private readonly handlers: () => JobEndHandlers) {}

  // A command that may start a job is about to be sent: the ends from now on wait for its answer.
  expectAnswer(): void {
    this.followed = "answer";
  }

  // The command answered with the number of the job it started, or null when it started none;
  // an end held for that job is passed on at once.
  answered(job: number | null): void {
    this.followed = job;
    const held = this.held;
    this.held = [];
    for (const { end, job: number } of held) this.hear(end, number);
  }

  // Nothing is followed any more (the command failed, or the screen stopped waiting); ends held
  // for the answer go on as others'.
  stop(): void {
    this.answered(null);
  }

  // Whether a job's end is still awaited: the command's answer, or the end of the job it named.
  get waiting(): boolean {
    return this.followed !== null;
  }

  // One end of a job, with the job's number.
  hear(end: JobEnd, job: number | null): void {
    if (this.followed === "answer") {
      this.held.push({ end, job });
      return;
    }
    if (this.followed !== null && job === this.followed) {
      this.followed = null;
      this.handlers().own(end);
      return;
    }
    this.handlers().other?.(end, job);
  }

  // A core event: its job end, if it is one, as `hear` takes it.
  hearEvent(message: CoreEventMessage): void {
    if (message.event.kind === "job_ended") this.hear(message.event.result, message.job ?? null);
  }
}

// Sends a command that may start a job and has the follower follow the job its answer names. The
// ends heard meanwhile wait for the answer; `listening` settles once the ends are heard at all, so
// that a job that ends at once cannot have its end go by unheard. A command that failed (no
// answer, or a rejection, which is passed on) leaves nothing followed.
export async function followCommand<R extends { job: number | null }>(
  follower: JobEndFollower,
  listening: Promise<void>,
  send: () => Promise<R | undefined>,
): Promise<R | undefined> {
  await listening;
  follower.expectAnswer();
  let reply: R | undefined;
  try {
    reply = await send();
  } catch (failure) {
    follower.stop();
    throw failure;
  }
  follower.answered(reply?.job ?? null);
  return reply;
}

// What a screen that starts jobs holds: `follow` sends a command and follows the job it started;
// `stop` gives up waiting for its end.
export interface JobFollow {
  follow<R extends { job: number | null }>(send: () => Promise<R | undefined>): Promise<R | undefined>;
  stop(): void;
}

// Follows the ends of the core's jobs while the component is shown, each command's job by the
// number its answer gives. The handlers are read when an end comes, so they may change with every
// render; `failed` hears a subscription that could not be made.
export function useJobEnds(handlers: JobEndHandlers, failed: (failure: unknown) => void = () => undefined): JobFollow {
  const latest = useRef({ handlers, failed });
  latest.current = { handlers, failed };
  const follower = useRef<JobEndFollower | null>(null);
  follower.current ??= new JobEndFollower(() => latest.current.handlers);
  const listening = useRef<Promise<void>>(Promise.resolve());
  useEffect(() => {
    let active = true;
    let unlisten: (() => void) | null = null;
    listening.current = listen(coreEvent, ({ payload }) => active && follower.current?.hearEvent(payload)).then(
      (stop) => {
        if (active) unlisten = stop;
        else stop();
      },
      (failure: unknown) => {
        if (active) latest.current.failed(failure);
      },
    );
    return () => {
      active = false;
      unlisten?.();
    };
  }, []);
  const jobs = useRef<JobFollow | null>(null);
  jobs.current ??= {
    follow: (send) => followCommand(follower.current!, listening.current, send),
    stop: () => follower.current?.stop(),
  };
  return jobs.current;
}
