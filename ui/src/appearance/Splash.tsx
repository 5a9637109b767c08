import { useEffect, useState } from "preact/hooks";

import { ProductMark } from "./ProductMark";

const SPLASH_MS = 1300;

// The full-window splash: played once for every increase of the counter, for 1.3 s.
export function Splash({ counter, clientMode }: { counter: number; clientMode: boolean }) {
  const [shown, setShown] = useState(0);
  useEffect(() => {
    if (counter === 0) return;
    setShown(counter);
    const timer = setTimeout(() => setShown(0), SPLASH_MS);
    return () => clearTimeout(timer);
  }, [counter]);
  if (shown === 0) return null;
  return (
    <div key={shown} class={clientMode ? "splash splash-client" : "splash"} aria-hidden="true">
      <div class="splash-content" translate={false}>
        <ProductMark size={84} />
        {clientMode ? (
          <div class="splash-wordmark zc-wordmark">
            Z<span>CLIENT</span>
          </div>
        ) : (
          <div class="splash-wordmark">
            Zenvar<span>Launcher</span>
          </div>
        )}
        <div class="splash-track">
          <div class="splash-bar" />
        </div>
      </div>
    </div>
  );
}
