import { useEffect, useRef, useState } from "preact/hooks";

import { listen, type ModsProgress } from "../bridge";
import { followCommand, JobEndFollower, type JobFollow } from "../shell/job_follow";
import { coreEvent } from "../shell/types";

export const modsProgressEvent = "zenvarlauncher://mods-progress";

export interface JobEventHandlers {
  progress: (progress: ModsProgress) => void;
  // The job the component started ended: with its failure or cancellation text as the native side
  // wrote it, or null when it went well. Another job's end is not the component's.
  finished: (error: string | null) => void;
  // The events could not be subscribed to.
  failed: (failure: unknown) => void;
}

// Follows the mod jobs' progress and the end of the job the component started, in that order,
// while the component is shown (and anew when one of the inputs changes). The component starts its
// job through `follow`, whose answer names the job (./job_follow). The handlers are read when an
// event comes, so they may change with every render.
export function useJobEvents(handlers: JobEventHandlers, inputs: unknown[] = []): JobFollow {
  const latest = useRef(handlers);
  latest.current = handlers;
  const follower = useRef<JobEndFollower | null>(null);
  follower.current ??= new JobEndFollower(() => ({
    own: (end) => latest.current.finished(end.outcome === "done" ? null : end.text),
  }));
  const listening = useRef<Promise<void>>(Promise.resolve());
  useEffect(() => {
    let active = true;
    const ends: (() => void)[] = [];
    const keep = (end: () => void) => (active ? ends.push(end) : end());
    const follow = async () => {
      keep(await listen(modsProgressEvent, ({ payload }) => latest.current.progress(payload)));
      if (!active) return;
      keep(await listen(coreEvent, ({ payload }) => follower.current?.hearEvent(payload)));
    };
    listening.current = follow().catch((failure: unknown) => {
      if (active) latest.current.failed(failure);
    });
    return () => {
      active = false;
      ends.forEach((end) => end());
    };
  }, inputs);
  const jobs = useRef<JobFollow | null>(null);
  jobs.current ??= {
    follow: (send) => followCommand(follower.current!, listening.current, send),
    stop: () => follower.current?.stop(),
  };
  return jobs.current;
}

// Runs the request a pause after the last change of its inputs; a newer change cancels it, and
// `current` tells an answer whether its request is still the latest.
export function useDebounced(run: (current: () => boolean) => void, pause: number, inputs: unknown[]) {
  useEffect(() => {
    let current = true;
    const timer = setTimeout(() => run(() => current), pause);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, inputs);
}

// The value once it has stayed the same for a pause (compared by its JSON text); the first value
// is taken at once, so a page drawn anew asks its first question without waiting.
export function useSettledValue<T>(value: T, pause: number): T {
  const text = JSON.stringify(value);
  const [settled, setSettled] = useState({ text, value });
  useEffect(() => {
    if (text === settled.text) return;
    const timer = setTimeout(() => setSettled({ text, value }), pause);
    return () => clearTimeout(timer);
  }, [text]);
  return settled.value;
}
