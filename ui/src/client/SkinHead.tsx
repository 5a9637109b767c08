import type { JSX } from "preact";

import type { Account } from "../shell/types";
import { useAccountSkin } from "./skins";

// Two layers of the skin picture, eight skin pixels to the head's size: the hat over the face.
function headLayers(dataUrl: string, size: number): JSX.CSSProperties {
  const url = `url(${JSON.stringify(dataUrl)})`;
  return {
    width: `${size}px`,
    height: `${size}px`,
    backgroundImage: `${url}, ${url}`,
    backgroundSize: `${size * 8}px auto, ${size * 8}px auto`,
    backgroundPosition: `${-size * 5}px ${-size}px, ${-size}px ${-size}px`,
  };
}

// An account's face from its skin; its initials while there is no skin; a mark without account.
export function SkinHead({ account, size = 26, class: extra }: { account: Account | undefined; size?: number; class?: string }) {
  const skin = useAccountSkin(account);
  const className = extra ? `zc-acct-head ${extra}` : "zc-acct-head";
  if (skin) return <span class={`${className} skin`} data-kind={account?.kind} style={headLayers(skin.data_url, size)} aria-hidden="true" />;
  return (
    <span class={className} data-kind={account?.kind} style={{ width: `${size}px`, height: `${size}px`, fontSize: `${Math.round(size * 0.42)}px` }} aria-hidden="true">
      {account ? account.name.slice(0, 2).toUpperCase() : "◇"}
    </span>
  );
}
