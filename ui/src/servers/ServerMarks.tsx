import { useRef, useState } from "preact/hooks";

import { CountryFlag } from "../controls/CountryFlag";
import { formatLocale, translate } from "../texts/translate";
import { countryName, inlineFavicon } from "./server_rules";
import type { Server, ServerStatus } from "./types";

export function ServerIcon({ server, status }: { server: Server; status?: ServerStatus }) {
  const favicon = inlineFavicon(status);
  if (favicon) return <img class="server-icon" src={favicon} alt="" />;
  return (
    <span class="server-icon server-initials" aria-hidden="true">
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
