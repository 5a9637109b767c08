// The page-wide signal that a client-mode launch or install has been asked for: whoever starts
// one sends it, and the launch overlay follows it.

export type ClientLaunchKind = "play" | "install";

const EVENT = "zclient-launch";

export function dispatchClientLaunch(kind: ClientLaunchKind): void {
  window.dispatchEvent(new CustomEvent<ClientLaunchKind>(EVENT, { detail: kind }));
}

// Calls the handler with the kind of every launch event until the returned function is called.
export function onClientLaunch(handler: (kind: ClientLaunchKind) => void): () => void {
  const listener = (event: Event) => {
    const kind = (event as CustomEvent<unknown>).detail;
    if (kind === "play" || kind === "install") handler(kind);
  };
  window.addEventListener(EVENT, listener);
  return () => window.removeEventListener(EVENT, listener);
}
