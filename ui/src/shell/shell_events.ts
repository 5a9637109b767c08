import { listen, type Unlisten } from "../bridge";
import { markStartup } from "./startup_marks";
import { catalogEvent, coreEvent, stateEvent, type AppState, type CatalogUpdate, type CoreEventMessage } from "./types";

export interface ShellEventHandlers {
  core: (message: CoreEventMessage) => void;
  state: (state: AppState) => void;
  catalog: (update: CatalogUpdate) => void;
}

type Heard =
  | { kind: "core"; payload: CoreEventMessage }
  | { kind: "state"; payload: AppState }
  | { kind: "catalog"; payload: CatalogUpdate };

// The shell's three subscriptions, the core's events, its state and the version catalogue, asked
// for as soon as the page's script runs rather than after the shell's first frame: the player's
// state then usually arrives before the first render, which draws Home with it at once. What
// arrives before the shell takes the subscriptions is kept, in order, and handed to it then.
export class ShellEvents {
  // Resolves once the native side has taken all three; rejects with the first refusal.
  readonly subscribed: Promise<void>;
  private handlers: ShellEventHandlers | null = null;
  private heard: Heard[] = [];
  private latest: AppState | null = null;
  private firstStateWaiters: (() => void)[] = [];
  private unlistens: Unlisten[] = [];
  private closed = false;

  constructor() {
    // Asked for together, and taken by the native side in this order: the core events first, so
    // that a job that ends while the page subscribes has its end heard and no line of the log
    // waits for an end that went by; the state next, which the native side answers with the
    // latest snapshot at once.
    const subscriptions = [
      listen(coreEvent, ({ payload }) => this.take({ kind: "core", payload })),
      listen(stateEvent, ({ payload }) => this.take({ kind: "state", payload })),
      listen(catalogEvent, ({ payload }) => this.take({ kind: "catalog", payload })),
    ];
    this.subscribed = Promise.allSettled(subscriptions).then((outcomes) => {
      for (const outcome of outcomes) {
        if (outcome.status === "fulfilled") {
          if (this.closed) outcome.value();
          else this.unlistens.push(outcome.value);
        }
      }
      const refused = outcomes.find((outcome) => outcome.status === "rejected");
      if (refused) throw (refused as PromiseRejectedResult).reason;
    });
    // A refusal is told by the shell, which awaits this; unheard here it would be reported as
    // an unhandled rejection before the shell is drawn.
    this.subscribed.catch(() => undefined);
  }

  // The latest state heard, or null before the first one.
  latestState(): AppState | null {
    return this.latest;
  }

  // Settles when the first state has arrived, or after the given time, whichever comes first.
  firstState(limitMilliseconds: number): Promise<void> {
    if (this.latest !== null) return Promise.resolve();
    return new Promise((resolve) => {
      const timer = setTimeout(resolve, limitMilliseconds);
      this.firstStateWaiters.push(() => {
        clearTimeout(timer);
        resolve();
      });
    });
  }

  // Hands what was heard so far to the shell, in the order it came, and all that follows.
  attach(handlers: ShellEventHandlers): void {
    this.handlers = handlers;
    const heard = this.heard;
    this.heard = [];
    for (const event of heard) this.deliver(event);
  }

  // Ends the subscriptions; nothing is handed over any more.
  close(): void {
    this.closed = true;
    this.handlers = null;
    this.heard = [];
    this.unlistens.forEach((unlisten) => unlisten());
    this.unlistens = [];
  }

  private take(event: Heard): void {
    if (this.closed) return;
    if (event.kind === "state") {
      if (this.latest === null) {
        markStartup("first-state-event");
        this.firstStateWaiters.forEach((wake) => wake());
        this.firstStateWaiters = [];
      }
      this.latest = event.payload;
    }
    if (this.handlers) this.deliver(event);
    else this.heard.push(event);
  }

  private deliver(event: Heard): void {
    const handlers = this.handlers;
    if (!handlers) return;
    // One failing handler must not keep the events after it from the shell.
    try {
      if (event.kind === "core") handlers.core(event.payload);
      else if (event.kind === "state") handlers.state(event.payload);
      else handlers.catalog(event.payload);
    } catch (error) {
      console.error(error);
    }
  }
}

let current: ShellEvents | null = null;

// The page's subscriptions, made on the first call; a shell that closed them leaves the next call
// to make new ones.
export function shellEvents(): ShellEvents {
  current ??= new ShellEvents();
  return current;
}

// The subscriptions made so far, if any, without making them.
export function startedShellEvents(): ShellEvents | null {
  return current;
}

export function closeShellEvents(events: ShellEvents): void {
  events.close();
  if (current === events) current = null;
}
