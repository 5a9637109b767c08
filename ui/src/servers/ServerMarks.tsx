import { useRef, useState } from "preact/hooks";

import { CountryFlag } from "../controls/CountryFlag";
import { Icon } from "../controls/Icon";
import { formatLocale, translate } from "../texts/translate";
import { cooldownParts, countryName, inlineFavicon, voteCooldown } from "./server_rules";
import type { Server, ServerStatus, Vote } from "./types";

// A server's own picture from its status, else the first two letters of its name; the class is
// the look of the place it stands in.
export function ServerIcon({ server, status, class: extra }: { server: Server; status?: ServerStatus; class?: string }) {
  const favicon = inlineFavicon(status);
  const look = extra ? ` ${extra}` : "";
  if (favicon) return <img class={`server-icon${look}`} src={favicon} alt="" />;
  return (
    <span class={`server-icon server-initials${look}`} aria-hidden="true">
      {server.name.slice(0, 2).toLocaleUpperCase(formatLocale())}
    </span>
  );
}

export function PlayerCount({ status }: { status?: ServerStatus }) {
  if (!status) return <span class="player-count">{translate("Kontrol ediliyor…")}</span>;
  if (!status.online) return <span class="player-count offline">{translate("Çevrimdışı")}</span>;
  const locale = formatLocale();
  return (
    <span class="player-count online">
      <i class="online-dot" aria-hidden="true" />
      {(status.players ?? 0).toLocaleString(locale)}
      {status.max_players != null && `/${status.max_players.toLocaleString(locale)}`}
    </span>
  );
}

// The vote for a server, once a day: how many it has, and while it cools down the time left. The
// class is the look of the place it stands in.
export function VoteButton({ vote, onVote, class: extra }: { vote: Vote | undefined; onVote: () => void; class: string }) {
  const cooldown = voteCooldown(vote, Math.floor(Date.now() / 1000));
  return (
    <button
      type="button"
      class={`btn ${extra}`}
      disabled={cooldown > 0}
      title={cooldown > 0 ? translate("Tekrar oy verebilmek için {hours} sa {minutes} dk bekle.", cooldownParts(cooldown)) : translate("Bu sunucuya oy ver")}
      onClick={onVote}
    >
      <Icon name="vote" />
      {cooldown > 0 ? translate("Oy verildi") : translate("Oy ver")}
      <small>{(vote?.votes ?? 0).toLocaleString(formatLocale())}</small>
    </button>
  );
}

export function RegionFlag({ country }: { country: string }) {
  return (
    <span class="region-flag" title={countryName(country)}>
      <CountryFlag code={country} />
    </span>
  );
}

// A small walking block creature above the panel; a click makes it jump.
export function ServerMascot() {
  const [poked, setPoked] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout>>();
  const poke = () => {
    setPoked(true);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setPoked(false), 800);
  };
  return (
    <svg class={poked ? "server-mascot poke" : "server-mascot"} viewBox="0 0 32 32" width="32" height="32" aria-hidden="true" onClick={poke}>
      <rect x="8" y="6" width="16" height="14" rx="2" fill="var(--accent, #ff5a36)" />
      <rect x="11" y="10" width="3" height="4" fill="#fff" />
      <rect x="18" y="10" width="3" height="4" fill="#fff" />
      <rect x="12" y="11" width="1.5" height="2.5" fill="#1b1424" />
      <rect x="19" y="11" width="1.5" height="2.5" fill="#1b1424" />
      <rect x="13" y="16" width="6" height="1.5" rx="0.75" fill="#1b1424" />
      <rect class="mascot-leg left" x="10" y="20" width="4" height="7" rx="1" fill="var(--accent2, #c2185b)" />
      <rect class="mascot-leg right" x="18" y="20" width="4" height="7" rx="1" fill="var(--accent2, #c2185b)" />
    </svg>
  );
}
