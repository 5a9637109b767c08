import { useEffect, useRef } from "preact/hooks";

import { listen, type ModsProgress } from "../bridge";
import { coreEvent } from "../shell/types";
import { translateNative } from "../texts/native_texts";

export const modsProgressEvent = "zenvarlauncher://mods-progress";

export interface JobEventHandlers {
  progress: (progress: ModsProgress) => void;
  // The core finished an operation: with its error text, or null when it went well.
  finished: (error: string | null) => void;
  // The events could not be subscribed to.
  failed: (failure: unknown) => void;
}

// Follows the mod jobs' progress and the core's finished operations, in that order, while the
// component is shown (and anew when one of the inputs changes). The handlers are read when an
// event comes, so they may change with every render.
export function useJobEvents(handlers: JobEventHandlers, inputs: unknown[] = []) {
  const latest = useRef(handlers);
  latest.current = handlers;
  useEffect(() => {
    let active = true;
    const ends: (() => void)[] = [];
    const keep = (end: () => void) => (active ? ends.push(end) : end());
    const follow = async () => {
      keep(await listen(modsProgressEvent, ({ payload }) => latest.current.progress(payload)));
      if (!active) return;
      keep(
        await listen(coreEvent, ({ payload }) => {
          if (payload.event.kind !== "finished") return;
          const result = payload.event.result;
          latest.current.finished("Err" in result ? translateNative(result.Err) : null);
        }),
      );
    };
    follow().catch((failure: unknown) => active && latest.current.failed(failure));
    return () => {
      active = false;
      ends.forEach((end) => end());
    };
  }, inputs);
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
