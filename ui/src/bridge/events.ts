import { call } from "./channel";
import type { Events } from "./generated/commands";

// The events that the native side emits, each with its payload's type from the native
// declarations.
export type EventName = keyof Events;
export type PayloadOf<E extends EventName> = Events[E];

export interface NativeEvent<T> {
  event: string;
  id: number;
  payload: T;
}

export type EventHandler<T> = (event: NativeEvent<T>) => void;
export type Unlisten = () => void;

interface Listener {
  event: string;
  handler: EventHandler<unknown>;
}

const listeners = new Map<number, Listener>();

// The event that carries the launcher's whole state, each one superseding every earlier one. The
// native side sends its latest one as soon as it has answered a listen to it, which may run here
// before the page has taken that answer: one that finds no listener is kept, the latest only,
// for the next listener of it.
const snapshotEvent = "zenvarlauncher://state";
let unheardSnapshot: { payload: unknown } | null = null;

// The native side delivers every event it has a listener for by calling this function with the
// event's name and payload (the name is fixed on both sides).
const receiverName = "__ZENVAR_EVENTS__";

function deliver(event: string, payload: unknown): void {
  const heard = [...listeners.values()].some((listener) => listener.event === event);
  if (event === snapshotEvent) unheardSnapshot = heard ? null : { payload };
  for (const [id, listener] of [...listeners]) {
    if (listener.event !== event || !listeners.has(id)) continue;
    try {
      listener.handler({ event, id, payload });
    } catch (error) {
      // One failing handler must not keep the event from the others.
      console.error(error);
    }
  }
}

Object.defineProperty(globalThis, receiverName, { value: deliver, configurable: false, writable: false });

// Subscribes to a native event; resolves with the function that ends the subscription.
export async function listen<E extends EventName>(event: E, handler: EventHandler<PayloadOf<E>>): Promise<Unlisten> {
  const id = await call<number>("listen", { event });
  listeners.set(id, { event, handler: handler as EventHandler<unknown> });
  const kept = event === snapshotEvent ? unheardSnapshot : null;
  if (kept) {
    unheardSnapshot = null;
    // Handed over once the subscriber holds its way to end the subscription.
    queueMicrotask(() => listeners.has(id) && deliver(event, kept.payload));
  }
  return () => {
    if (!listeners.delete(id)) return;
    // The listener is gone on this side at once; the native side's answer changes nothing.
    call("unlisten", { event, id }).catch(() => undefined);
  };
}
