import type { JSX } from "preact";
import { useEffect, useState } from "preact/hooks";

import { errorText, invoke } from "../bridge";
import { CountryFlag } from "../controls/CountryFlag";
import { Select } from "../controls/Select";
import { formatMilliseconds } from "../controls/units";
import { usePreferences } from "../preferences/context";
import { copyAddress } from "../servers/copy_address";
import { storedScope, storeScope } from "../servers/scope";
import { ServerIcon, VoteButton } from "../servers/ServerMarks";
import { StarRating } from "../servers/StarRating";
import { inScope, latencyClass, onlineTotal, serverAddress, SORTS, sortServers, tagCounts, tagName } from "../servers/server_rules";
import type { Scope, Server, ServerSort, ServerStatus, Vote } from "../servers/types";
import { useVoteActions, type VoteActions } from "../servers/vote_actions";
import type { ShellPage } from "../shell/page_types";
import { translateNative } from "../texts/native_texts";
import { formatLocale, translate } from "../texts/translate";
import { ClientIcon } from "./ClientIcon";
import { CLIENT_SCOPE_KEY, countryCounts, describeServer, effectiveScope, filterServers, visibleTags } from "./client_servers";
import { usePingedServers } from "./pinged_servers";
import { clientCountryName, languageHomeCountries, loadVotes } from "./server_list";
import { canJoinServers, useServerJoin } from "./server_join";
import { ServerListNote } from "./ServerListNote";

const PING_WORKERS = 4;
const STAGGER_LIMIT = 14;

const number = (value: number) => value.toLocaleString(formatLocale());

function RowPlayers({ status }: { status: ServerStatus | undefined }) {
  if (!status) return <span class="zc-sv-players">…</span>;
  if (!status.online) return <span class="zc-sv-players off">{translate("Çevrimdışı")}</span>;
  return (
    <span class="zc-sv-players">
      <i class="online-dot zc-dot" aria-hidden="true" />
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
  actions: VoteActions;
}

// The vote, the stars and the favourite of the selected server, kept on this computer.
function ServerCommunity({ server, vote, actions }: CommunityProps) {
  const rating = vote?.rating ?? 0;
  const favourite = vote?.favorite === true;
  const favouriteText = favourite ? translate("Favorilerde") : translate("Favorilere ekle");
  return (
    <div class="zc-sv-community">
      <VoteButton class="zc-sv-vote" vote={vote} onVote={() => actions.vote(server)} />
      <StarRating class="zc-stars" rating={rating} onRate={(stars) => actions.rate(server, stars)} />
      <button
        type="button"
        class={favourite ? "btn zc-tool zc-sv-fav on" : "btn zc-tool zc-sv-fav"}
        aria-pressed={favourite}
        title={favouriteText}
        aria-label={favouriteText}
        onClick={() => actions.favourite(server)}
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
  const [scope, setScope] = useState<Scope>(() => storedScope(CLIENT_SCOPE_KEY));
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

  const chooseScope = (next: Scope) => {
    setScope(next);
    storeScope(next, CLIENT_SCOPE_KEY);
  };
  const voteActions = useVoteActions(votes, setVotes, notice);

  const list = servers ?? [];
  const home = languageHomeCountries(language);
  const scopeInForce = effectiveScope(scope, list, home);
  const shown = sortServers(filterServers(list, { scope: scopeInForce, home, votes, tags, query, language, locale }), sort, { home, votes, statuses, locale });
  const selected = shown.find((server) => server.id === chosen) ?? shown[0];
  const allTags = tagCounts(list.filter((server) => inScope(server, scopeInForce, home, votes)));
  const hiddenTags = allTags.length - visibleTags(allTags, tags, false).length;
  const favourites = list.filter((server) => votes[server.id]?.favorite === true).length;
  const total = onlineTotal(statuses);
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
          {SORTS.map((entry) => (
            <option key={entry.value} value={entry.value}>
              {translate(entry.text)}
            </option>
          ))}
        </Select>
        {total > 0 && (
          <p class="zc-sv-total">
            <i class="online-dot zc-dot" aria-hidden="true" />
            {translate("{count} çevrimiçi", { count: number(total) })}
          </p>
        )}
      </aside>
      <section class="zc-sv-list" aria-label={translate("Sunucular")}>
        <p class="zc-sv-count">{translate("{shown} / {total} sunucu gösteriliyor", { shown: number(shown.length), total: number(list.length) })}</p>
        {!hasAccount && <p class="zc-servers-note">{translate("Sunuculara bağlanmak için önce bir hesap ekle.")}</p>}
        {error || servers === null ? (
          <ServerListNote error={error} />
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
                  <ServerIcon server={server} status={status} class="zc-sv-icon" />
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
            actions={voteActions}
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
  notice: (text: string) => void;
  status: ServerStatus | undefined;
  joinable: boolean;
  joining: boolean;
  join: () => void;
  toggleTag: (tag: string) => void;
  selectedTags: readonly string[];
}

function ServerDetail({ server, status, vote, actions, notice, joinable, joining, join, toggleTag, selectedTags }: DetailProps) {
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
        <ServerIcon server={server} status={status} class="zc-sv-icon big" />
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
      <ServerCommunity server={server} vote={vote} actions={actions} />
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
