import type { ComponentType, JSX } from "preact";
import { useEffect, useState } from "preact/hooks";

// A screen whose code is its own part of the interface: the first frame needs only Home's, and
// the script the window parses before it is drawn is that much shorter. Every such part is
// fetched right after the first frame (preloadScreens), so that a page opened later is drawn at
// once; one opened before its part has come is drawn when it comes.
export interface LazyScreen<P> {
  (props: P): JSX.Element | null;
  load: () => Promise<ComponentType<P>>;
}

const screens: LazyScreen<never>[] = [];

export function lazyScreen<P extends object>(fetch: () => Promise<ComponentType<P>>): LazyScreen<P> {
  let loaded: ComponentType<P> | null = null;
  let loading: Promise<ComponentType<P>> | null = null;
  const load = () => {
    loading ??= fetch().then(
      (component) => (loaded = component),
      (error: unknown) => {
        loading = null;
        throw error;
      },
    );
    return loading;
  };
  function Screen(props: P) {
    const [Shown, setShown] = useState<ComponentType<P> | null>(() => loaded);
    useEffect(() => {
      if (Shown) return;
      let current = true;
      load().then(
        (component) => current && setShown(() => component),
        (error: unknown) => console.error(error),
      );
      return () => {
        current = false;
      };
    }, []);
    return Shown ? <Shown {...props} /> : null;
  }
  const screen = Object.assign(Screen, { load });
  screens.push(screen as unknown as LazyScreen<never>);
  return screen;
}

// Fetches every screen's part not fetched yet.
export function preloadScreens(): void {
  for (const screen of screens) screen.load().catch((error: unknown) => console.error(error));
}
