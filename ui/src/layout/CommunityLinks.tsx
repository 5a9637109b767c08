import type { JSX } from "preact";

import { ProductMark } from "../appearance/ProductMark";
import { invoke } from "../bridge";
import { usePreferences } from "../preferences/context";
import { markText, translate } from "../texts/translate";

// Where the two community buttons lead; an empty target makes a button say "soon" and do nothing.
const COMMUNITY_TARGETS = { chat: "", site: "" };

const SPARKS = Array.from({ length: 9 }, (_, spark) => ({
  left: `${(spark * 41 + 7) % 100}%`,
  animationDuration: `${2.4 + ((spark * 7) % 5) * 0.45}s`,
  animationDelay: `${-((spark * 1.3) % 4)}s`,
  width: `${2 + (spark % 2)}px`,
  height: `${2 + (spark % 2)}px`,
}));

// A chat bubble drawn in pixels: the chat community's mark.
function ChatMark() {
  const rows = ["0111110", "1111111", "1101011", "1111111", "0111110", "0011000"];
  return (
    <svg width="22" height="22" viewBox="0 0 7 7" aria-hidden="true" shape-rendering="crispEdges">
      {rows.flatMap((row, y) => [...row].map((cell, x) => (cell === "1" ? <rect key={`${x}-${y}`} x={x} y={y} width="1" height="1" fill="#8c9eff" /> : null)))}
    </svg>
  );
}

function CommunityButton({ title, subtitle, target, mark }: { title: string; subtitle: string; target: string; mark: JSX.Element }) {
  const { prefs } = usePreferences();
  const soon = target === "";
  const label = soon ? `${translate(title)} · ${translate("Yakında")}` : translate(title);
  return (
    <button
      type="button"
      class={soon ? "community-link soon" : "community-link"}
      title={label}
      aria-label={label}
      onClick={() => !soon && invoke("open_external", { url: target }).catch(() => undefined)}
    >
      {prefs.particles && (
        <span class="community-sparks" aria-hidden="true">
          {SPARKS.map((style, index) => (
            <span key={index} class="community-spark" style={style} />
          ))}
        </span>
      )}
      {mark}
      <span class="t">
        <b>{label}</b>
        <small>{soon ? translate("Yakında") : translate(subtitle)}</small>
      </span>
    </button>
  );
}

export function CommunityLinks() {
  return (
    <div class="community-links">
      <CommunityButton title={markText("Discord")} subtitle={markText("Topluluğa katıl")} target={COMMUNITY_TARGETS.chat} mark={<ChatMark />} />
      <CommunityButton title={markText("Web sitesi")} subtitle={markText("Web sitemiz")} target={COMMUNITY_TARGETS.site} mark={<ProductMark size={22} />} />
    </div>
  );
}
