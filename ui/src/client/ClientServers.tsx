import type { JSX } from "preact";
import { useEffect, useState } from "preact/hooks";

import { errorText, invoke } from "../bridge";
import { CountryFlag } from "../controls/CountryFlag";
import { Select } from "../controls/Select";
import { formatMilliseconds } from "../controls/units";
import { usePreferences } from "../preferences/context";
import { copyAddress } from "../servers/copy_address";
import { inScope, latencyClass, serverAddress, sortServers, tagCounts, tagName, voteCooldown } from "../servers/server_rules";
import type { Server, ServerSort, ServerStatus, Vote } from "../servers/types";
import type { ShellPage } from "../shell/page_types";
import { translateNative } from "../texts/native_texts";
import { formatLocale, translate } from "../texts/translate";
import { ClientIcon } from "./ClientIcon";
import {
  CLIENT_SORTS,
  countryCounts,
  describeServer,
  effectiveScope,
  filterServers,
  onlinePlayers,
  storedScope,
  storeScope,
  visibleTags,
  voteWait,
  type ClientScope,
} from "./client_servers";
import { usePingedServers } from "./pinged_servers";
import { clientCountryName, languageHomeCountries, loadVotes } from "./server_list";
import { canJoinServers, useServerJoin } from "./server_join";
import { ServerIcon } from "./ServerIcon";

const PING_WORKERS = 4;
const STAGGER_LIMIT = 14;

const number = (value: number) => value.toLocaleString(formatLocale());

function RowPlayers({ status }: { status: ServerStatus | undefined }) {
  if (!status) return <span class="zc-sv-players">…</span>;
  if (!status.online) return <span class="zc-sv-players off">{translate("Çevrimdışı")}</span>;
  return (
    <span class="zc-sv-players">
      <i class="zc-dot" aria-hidden="true" />
      {number(status.players ?? 0)}
      {status.latency_ms !== null && <small class={`latency ${latencyClass(status.latency_ms)}`}>{formatMilliseconds(status.latency_ms)}</small>}
    </span>
  );
}

function RegionButton({ on, count, label, mark, onClick, scope }: { on: boolean; count: number; label: string; mark: JSX.Element; onClick: () => void; scope: string }) {
  return (
    <button type="button" class={on ? "zc-region on" : "zc-region"} aria-pressed={on} data-scope={scope} onClick={onClick}>
      {mark}
      <span>{label}</span>
      <small>{number(count)}</small>
    </button>
  );
}

interface CommunityProps {
  server: Server;
  vote: Vote | undefined;
  setVote: (id: string, vote: Vote) => void;
  notice: (text: string) => void;
}

// The vote, the stars and the favourite of the selected server, kept on this computer.
function ServerCommunity({ server, vote, setVote, notice }: CommunityProps) {
  const send = async (request: () => Promise<Vote>, thanks?: string) => {
    try {
      setVote(server.id, await request());
      if (thanks) notice(thanks);
    } catch (failure) {
      notice(translateNative(errorText(failure)));
    }
  };
  const cooldown = voteCooldown(vote, Math.floor(Date.now() / 1000));
  const rating = vote?.rating ?? 0;
  const favourite = vote?.favorite === true;
  const favouriteText = favourite ? translate("Favorilerde") : translate("Favorilere ekle");
  return (
    <div class="zc-sv-community">
      <button
        type="button"
        class="btn zc-sv-vote"
        disabled={cooldown > 0}
        title={cooldown > 0 ? translate("Yeniden oy verebilmen için {h} sa {m} dk kaldı", voteWait(cooldown)) : translate("Bu sunucuya oy ver (günde bir kez)")}
        onClick={() => send(() => invoke("server_vote", { id: server.id }), translate("{name} için oyun kaydedildi. Teşekkürler!", { name: server.name }))}
      >
        <ClientIcon name="vote" size={18} />
        {cooldown > 0 ? translate("Oy verildi") : translate("Oy ver")}
        <small>{number(vote?.votes ?? 0)}</small>
      </button>
      <div class="zc-stars" role="radiogroup" aria-label={translate("Puanın")}>
        {[1, 2, 3, 4, 5].map((stars) => (
          <button
            key={stars}
            type="button"
            role="radio"
            class={stars <= rating ? "zc-star on" : "zc-star"}
            aria-checked={stars === rating}
            aria-label={translate("{count} yıldız", { count: stars })}
            title={translate("{count} yıldız", { count: stars })}
            onClick={() => send(() => invoke("server_rate", { id: server.id, stars: stars === rating ? 0 : stars }))}
          >
            <ClientIcon name="star" size={18} />
          </button>
        ))}
      </div>
      <button
        type="button"
        class={favourite ? "zc-tool zc-sv-fav on" : "zc-tool zc-sv-fav"}
        aria-pressed={favourite}
        title={favouriteText}
        aria-label={favouriteText}
        onClick={() => send(() => invoke("server_favorite", { id: server.id, favorite: !favourite }))}
      >
        <ClientIcon name="heart" size={18} />
      </button>
    </div>
  );
}

// The client's server browser: filter by region, tag and text, see a server's details, and
// join it through the client.
export function ClientServers({ s, run, notice }: Pick<ShellPage, "s" | "run" | "notice">) {
  const { language } = usePreferences();
  const locale = formatLocale();
  const { servers, error, statuses } = usePingedServers((list) => list, PING_WORKERS);
  const [votes, setVotes] = useState<Record<string, Vote>>({});
  const [query, setQuery] = useState("");
  const [scope, setScope] = useState<ClientScope>(storedScope);
  const [tags, setTags] = useState<string[]>([]);
  const [sort, setSort] = useState<ServerSort>("featured");
  const [chosen, setChosen] = useState<string | null>(null);
  const [tagsExpanded, setTagsExpanded] = useState(false);
  const { joining, join } = useServerJoin(run, notice);

  useEffect(() => {
    let current = true;
    loadVotes().then((found) => current && setVotes(found));
    return () => {
      current = false;
    };
  }, []);

  const chooseScope = (next: ClientScope) => {
    setScope(next);
    storeScope(next);
  };
  const setVote = (id: string, vote: Vote) => setVotes((known) => ({ ...known, [id]: vote }));

  const list = servers ?? [];
  const home = languageHomeCountries(language);
  const scopeInForce = effectiveScope(scope, list, home);
  const shown = sortServers(filterServers(list, { scope: scopeInForce, home, votes, tags, query, language, locale }), sort, { home, votes, statuses, locale });
  const selected = shown.find((server) => server.id === chosen) ?? shown[0];
  const allTags = tagCounts(list.filter((server) => inScope(server, scopeInForce, home, votes)));
  const hiddenTags = allTags.length - visibleTags(allTags, tags, false).length;
  const favourites = list.filter((server) => votes[server.id]?.favorite === true).length;
  const total = onlinePlayers(statuses);
  const hasAccount = s.accounts.some((account) => account.id === s.selected_account);
  const joinable = canJoinServers(s) && joining === null;
  const toggleTag = (tag: string) => setTags((current) => (current.includes(tag) ? current.filter((entry) => entry !== tag) : [...current, tag]));

  const onRowKey = (event: KeyboardEvent, server: Server) => {
    if (event.key === " ") {
      event.preventDefault();
      setChosen(server.id);
    } else if (event.key === "Enter" && joinable) {
      join(server);
    }
  };

  return (
    <div class="zc-sv">
      <aside class="zc-sv-filters" aria-label={translate("Filtreler")}>
        <label class="zc-search">
          <ClientIcon name="search" size={18} />
          <input type="search" placeholder={translate("Sunucu ara…")} aria-label={translate("Sunucu ara…")} value={query} onInput={(event) => setQuery(event.currentTarget.value)} />
        </label>
        <h3>{translate("Bölge")}</h3>
        <div class="zc-regions">
          {home.length > 0 && (
            <RegionButton
              scope="home"
              on={scopeInForce === "home" || scope === "home"}
              count={list.filter((server) => home.includes(server.country)).length}
              label={translate("Bölgem")}
              mark={<CountryFlag code={home[0]} />}
              onClick={() => chooseScope("home")}
            />
          )}
          <RegionButton scope="all" on={scopeInForce === "all"} count={list.length} label={translate("Tüm bölgeler")} mark={<ClientIcon name="globe" size={18} />} onClick={() => chooseScope("all")} />
          {favourites > 0 && (
            <RegionButton scope="fav" on={scopeInForce === "fav"} count={favourites} label={translate("Favoriler")} mark={<ClientIcon name="heart" size={18} />} onClick={() => chooseScope("fav")} />
          )}
          {countryCounts(list).map(({ country: code, count }) => (
            <RegionButton key={code} scope={code} on={scopeInForce === code} count={count} label={clientCountryName(code)} mark={<CountryFlag code={code} />} onClick={() => chooseScope(code)} />
          ))}
        </div>
        <div class="zc-sv-tags-head">
          <h3>{translate("Etiketler")}</h3>
          {tags.length > 0 && (
            <button type="button" class="zc-more" onClick={() => setTags([])}>
              {translate("Temizle")}
            </button>
          )}
        </div>
        <div class="zc-chips">
          {visibleTags(allTags, tags, tagsExpanded).map(({ tag, count }) => (
            <button key={tag} type="button" class={tags.includes(tag) ? "zc-chip on" : "zc-chip"} aria-pressed={tags.includes(tag)} data-tag={tag} onClick={() => toggleTag(tag)}>
              {tagName(tag)} <small>{number(count)}</small>
            </button>
          ))}
          {hiddenTags > 0 && (
            <button type="button" class="zc-more" onClick={() => setTagsExpanded(!tagsExpanded)}>
              {tagsExpanded ? translate("Daha az") : translate("+{count} etiket", { count: hiddenTags })}
            </button>
          )}
        </div>
        <h3 id="zc-sv-sort-label">{translate("Sırala")}</h3>
        <Select id="zc-sv-sort" aria-labelledby="zc-sv-sort-label" value={sort} onChange={(event) => setSort(event.currentTarget.value as ServerSort)}>
          {CLIENT_SORTS.map((entry) => (
            <option key={entry.value} value={entry.value}>
              {translate(entry.text)}
            </option>
          ))}
        </Select>
        {total > 0 && (
          <p class="zc-sv-total">
            <i class="zc-dot" aria-hidden="true" />
            {translate("{count} çevrimiçi", { count: number(total) })}
          </p>
        )}
      </aside>
      <section class="zc-sv-list" aria-label={translate("Sunucular")}>
        <p class="zc-sv-count">{translate("{shown} / {total} sunucu gösteriliyor", { shown: number(shown.length), total: number(list.length) })}</p>
        {!hasAccount && <p class="zc-servers-note">{translate("Sunuculara bağlanmak için önce bir hesap ekle.")}</p>}
        {error ? (
          <p class="zc-servers-note" role="alert">
            {error}
          </p>
        ) : servers === null ? (
          <p class="zc-servers-note">{translate("Sunucular yükleniyor…")}</p>
        ) : shown.length === 0 ? (
          <p class="zc-servers-note">{translate("Bu filtrelerle sunucu bulunamadı.")}</p>
        ) : (
          <div class="zc-sv-rows" role="listbox" aria-label={translate("Sunucular")}>
            {shown.map((server, index) => {
              const on = server.id === selected?.id;
              const classes = ["zc-sv-row", on && "sel", (server.featured || server.sponsored) && "featured"].filter(Boolean).join(" ");
              const status = statuses[server.id];
              const detail = server.tags.length > 0 ? server.tags.slice(0, 3).map(tagName).join(" · ") : serverAddress(server);
              return (
                <div
                  key={server.id}
                  class={classes}
                  role="option"
                  aria-selected={on}
                  tabIndex={0}
                  data-server={server.id}
                  style={{ "--i": Math.min(index, STAGGER_LIMIT) } as JSX.CSSProperties}
                  onClick={() => setChosen(server.id)}
                  onDblClick={() => joinable && join(server)}
                  onKeyDown={(event) => onRowKey(event, server)}
                >
                  <ServerIcon server={server} status={status} />
                  <span class="zc-sv-row-text">
                    <b>
                      <span class="cut-text" title={server.name}>
                        {server.name}
                      </span>
                      <CountryFlag code={server.country} />
                      {votes[server.id]?.favorite && <ClientIcon name="heart" class="zc-i zc-fav-mark" size={14} />}
                    </b>
                    <small title={detail}>{detail}</small>
                  </span>
                  {(server.sponsored || server.featured) && <em class="zc-tag">{server.sponsored ? translate("Sponsor") : translate("Öne çıkan")}</em>}
                  <RowPlayers status={status} />
                </div>
              );
            })}
          </div>
        )}
      </section>
      <section class="zc-sv-detail" aria-live="polite">
        {selected ? (
          <ServerDetail
            server={selected}
            status={statuses[selected.id]}
            vote={votes[selected.id]}
            setVote={setVote}
            notice={notice}
            joinable={joinable}
            joining={joining === selected.id}
            join={() => join(selected)}
            toggleTag={toggleTag}
            selectedTags={tags}
          />
        ) : (
          <p class="zc-servers-note">{translate("Bir sunucu seç.")}</p>
        )}
      </section>
    </div>
  );
}

interface DetailProps extends CommunityProps {
  status: ServerStatus | undefined;
  joinable: boolean;
  joining: boolean;
  join: () => void;
  toggleTag: (tag: string) => void;
  selectedTags: readonly string[];
}

function ServerDetail({ server, status, vote, setVote, notice, joinable, joining, join, toggleTag, selectedTags }: DetailProps) {
  const { language } = usePreferences();
  const address = serverAddress(server);
  const copy = () => copyAddress(address, notice);
  const openLink = (discord: boolean) => invoke("server_open_link", { id: server.id, discord }).catch((failure: unknown) => notice(translateNative(errorText(failure))));
  const fill = status?.online && status.max_players ? Math.min(100, ((status.players ?? 0) / status.max_players) * 100) : 0;
  const players = !status
    ? translate("Kontrol ediliyor…")
    : !status.online
      ? translate("Çevrimdışı")
      : status.max_players !== null
        ? `${number(status.players ?? 0)} / ${number(status.max_players)}`
        : number(status.players ?? 0);
  return (
    <div class="zc-sv-card" data-server={server.id}>
      <div class="zc-sv-card-head">
        <ServerIcon server={server} status={status} class="big" />
        <div>
          <h2>
            {server.name}
            {(server.sponsored || server.featured) && <em class="zc-tag">{server.sponsored ? translate("Sponsor") : translate("Öne çıkan")}</em>}
          </h2>
          <button type="button" class="zc-sv-address" title={translate("Adresi kopyala")} onClick={copy}>
            {address}
            <ClientIcon name="copy" size={14} />
          </button>
        </div>
      </div>
      <dl class="zc-sv-stats">
        <div>
          <dt>{translate("Oyuncular")}</dt>
          <dd>{players}</dd>
          <span class="zc-sv-bar" aria-hidden="true">
            <span style={{ width: `${fill}%` }} />
          </span>
        </div>
        <div>
          <dt>{translate("Gecikme")}</dt>
          <dd>{status?.online && status.latency_ms !== null ? <span class={`latency ${latencyClass(status.latency_ms)}`}>{formatMilliseconds(status.latency_ms)}</span> : "—"}</dd>
        </div>
        <div>
          <dt>{translate("Bölge")}</dt>
          <dd>
            <CountryFlag code={server.country} /> {clientCountryName(server.country)}
          </dd>
        </div>
        <div>
          <dt>{translate("Sürümler")}</dt>
          <dd>{server.versions || status?.version || "—"}</dd>
        </div>
        <div>
          <dt>{translate("Diller")}</dt>
          <dd>{server.languages.length > 0 ? server.languages.map((code) => code.toUpperCase()).join(", ") : "—"}</dd>
        </div>
      </dl>
      <p class="zc-sv-description">{describeServer(server, language)}</p>
      <div class="zc-chips">
        {server.tags.map((tag) => (
          <button key={tag} type="button" class={selectedTags.includes(tag) ? "zc-chip on" : "zc-chip"} onClick={() => toggleTag(tag)}>
            {tagName(tag)}
          </button>
        ))}
      </div>
      <ServerCommunity server={server} vote={vote} setVote={setVote} notice={notice} />
      <div class="zc-sv-footer">
        {server.website && (
          <button type="button" class="btn" onClick={() => openLink(false)}>
            <ClientIcon name="external" size={16} />
            {translate("Web sitesi")}
          </button>
        )}
        {server.discord && (
          <button type="button" class="btn" onClick={() => openLink(true)}>
            <ClientIcon name="chat" size={16} />
            {translate("Discord")}
          </button>
        )}
        <button type="button" class="btn primary zc-sv-join" disabled={!joinable} onClick={join}>
          {joining ? translate("Hazırlanıyor…") : translate("ZClient ile bağlan")}
        </button>
      </div>
    </div>
  );
}
