import type { JSX } from "preact";

import type { UiMode } from "../preferences/preferences";
import { ProductMark } from "./ProductMark";

// The full-window passage between the two interfaces: a circle grows from the click point, the
// target's look fills the window, and the mode changes under the full cover.
export function UiPortal({ target, x, y }: { target: UiMode; x: number; y: number }) {
  const style = { "--portal-x": `${x}px`, "--portal-y": `${y}px` } as JSX.CSSProperties;
  const toClient = target === "zclient";
  return (
    <div class={toClient ? "ui-portal to-client" : "ui-portal to-launcher"} style={style} aria-hidden="true">
      <div class="portal-circle">
        {toClient && <div class="portal-floor" />}
        <div class="portal-beam" />
        <div class="portal-content" translate={false}>
          {toClient ? (
            <>
              <ProductMark size={96} />
              <div class="portal-wordmark zc-wordmark">
                Z<span>CLIENT</span>
              </div>
              <div class="portal-track">
                <div class="portal-bar" />
              </div>
            </>
          ) : (
            <div class="portal-wordmark">
              ZENVAR<span>LAUNCHER</span>
            </div>
          )}
        </div>
        {toClient && [0, 1, 2, 3, 4].map((band) => <div key={band} class="portal-glitch" style={{ "--band": band } as JSX.CSSProperties} />)}
      </div>
    </div>
  );
}
