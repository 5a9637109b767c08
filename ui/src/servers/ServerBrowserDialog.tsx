import type { Ref } from "preact";
import { createPortal } from "preact/compat";
import { useEffect, useRef, useState } from "preact/hooks";

import { CountryFlag } from "../controls/CountryFlag";
import { Icon } from "../controls/Icon";
import { formatMilliseconds } from "../controls/units";
import { currentLanguage, formatLocale, translate } from "../texts/translate";
import type { FilterControls } from "./ServerFilters";
import { ServerFilters } from "./ServerFilters";
import { PlayerCount, ServerIcon, VoteButton } from "./ServerMarks";
import { ServerSummary } from "./ServerRow";
import { StarRating } from "./StarRating";
import { countryName, latencyClass, serverAddress, serverDescription, tagName } from "./server_rules";
import type { Server, ServerStatus, Vote } from "./types";
import type { VoteActions } from "./vote_actions";

// What the browser's detail pane can do with a server.
export interface ServerActions extends VoteActions {
  copy: (server: Server) => void;
  openLink: (server: Server, discord: boolean) => void;
  join: (server: Server) => void;
}

interface ServerBrowserDialogProps {
  servers: readonly Server[];
  shown: readonly Server[];
  home: readonly string[];
  votes: Record<string, Vote>;
  statuses: Record<string, ServerStatus>;
  controls: FilterControls;
  selection: string;
  onSelect: (id: string) => void;
  onClose: () => void;
  ability: { possible: boolean; tooltip: string };
  joinDisabled: (server: Server) => boolean;
  actions: ServerActions;
}

function motdOf(status: ServerStatus | undefined): string {
  if (!status) return translate("Kontrol ediliyor…");
  if (!status.online) return translate("Çevrimdışı");
  return status.motd || "—";
}

function ServerDetail({ pane, back, onBack, server, status, vote, ability, joinDisabled, actions, toggleTag, selectedTags }: {
  pane: Ref<HTMLElement>;
  back: Ref<HTMLButtonElement>;
  onBack: () => void;
  server: Server;
  status?: ServerStatus;
  vote?: Vote;
  ability: { tooltip: string };
  joinDisabled: boolean;
  actions: ServerActions;
  toggleTag: (tag: string) => void;
  selectedTags: readonly string[];
}) {
  const locale = formatLocale();
  const fill = status?.online && status.max_players ? Math.min(100, ((status.players ?? 0) / status.max_players) * 100) : null;
  const description = serverDescription(server, currentLanguage());
  const favourite = vote?.favorite === true;
  return (
    <section class="server-browser-detail" data-server={server.id} ref={pane}>
      {/* Shown only where the detail takes the list's place (the narrow layout). */}
      <button type="button" class="btn sbd-back" ref={back} onClick={onBack}>
        {`← ${translate("Listeye dön")}`}
      </button>
      <div class="sbd-head">
        <ServerIcon server={server} status={status} />
        <div>
          <h3>
            {server.name}
            {server.sponsored && <span class="badge sponsor">{translate("SPONSOR")}</span>}
          </h3>
          <p class="sbd-address">
            <code>{serverAddress(server)}</code>
            <button type="button" class="btn sbd-copy" onClick={() => actions.copy(server)}>
              {translate("Kopyala")}
            </button>
          </p>
        </div>
      </div>
      <pre class="sbd-motd">{motdOf(status)}</pre>
      <dl class="sbd-stats">
        <div>
          <dt>{translate("Oyuncular")}</dt>
          <dd>
            <PlayerCount status={status} />
            {fill !== null && (
              <span class="sbd-bar" aria-hidden="true">
                <i style={{ width: `${fill}%` }} />
              </span>
            )}
          </dd>
        </div>
        <div>
          <dt>{translate("Gecikme")}</dt>
          <dd>
            {status?.latency_ms != null ? <span class={`latency ${latencyClass(status.latency_ms)}`}>{formatMilliseconds(status.latency_ms)}</span> : "—"}
          </dd>
        </div>
        <div>
          <dt>{translate("Ülke")}</dt>
          <dd>
            <CountryFlag code={server.country} />
            {countryName(server.country)}
          </dd>
        </div>
        <div>
          <dt>{translate("Sürümler")}</dt>
          <dd>{status?.version || server.versions || "—"}</dd>
        </div>
      </dl>
      <p class="sbd-description">{description || translate("Bu sunucu için açıklama yok.")}</p>
      <div class="sbd-tags">
        {server.tags.map((tag) => (
          <button type="button" key={tag} class={selectedTags.includes(tag) ? "tag-chip on" : "tag-chip"} aria-pressed={selectedTags.includes(tag)} onClick={() => toggleTag(tag)}>
            {tagName(tag)}
          </button>
        ))}
        {server.languages.map((language) => (
          <span key={language} class="badge sbd-language">
            {language.toLocaleUpperCase(locale)}
          </span>
        ))}
      </div>
      <div class="sbd-community">
        <VoteButton class="sbd-vote" vote={vote} onVote={() => actions.vote(server)} />
        <StarRating rating={vote?.rating ?? 0} onRate={(stars) => actions.rate(server, stars)} />
        <button type="button" class={favourite ? "btn sbd-favourite on" : "btn sbd-favourite"} aria-pressed={favourite} onClick={() => actions.favourite(server)}>
          <Icon name="heart" />
          {favourite ? translate("Favorilerde") : translate("Favorilere ekle")}
        </button>
      </div>
      <p class="lbl sbd-note">
        {translate(
          "Oyların, puanların ve favorilerin şimdilik yalnızca bu bilgisayarda saklanır. ZenvarLauncher'ın ortak sunucu listesi açıldığında herkesin oylarıyla sıralama yapılacak.",
        )}
      </p>
      <div class="sbd-actions">
        <button type="button" class="btn primary sbd-join" disabled={joinDisabled} title={ability.tooltip} onClick={() => actions.join(server)}>
          <Icon name="play" />
          {translate("Sunucuya katıl")}
        </button>
        {server.website && (
          <button type="button" class="btn sbd-website" onClick={() => actions.openLink(server, false)}>
            {`${translate("Web sitesi")} ↗`}
          </button>
        )}
        {server.discord && (
          <button type="button" class="btn sbd-discord" onClick={() => actions.openLink(server, true)}>
            Discord ↗
          </button>
        )}
      </div>
      <p class="lbl sbd-join-note">{ability.tooltip}</p>
    </section>
  );
}

// The large browser over the whole window: the wide filters, the shown servers and the detail of
// the selected one.
export function ServerBrowserDialog(props: ServerBrowserDialogProps) {
  const { servers, shown, home, votes, statuses, controls, selection, onSelect, onClose } = props;
  const closeButton = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    const before = document.activeElement as HTMLElement | null;
    closeButton.current?.focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || document.querySelector(".ui-select-portal")) return;
      event.preventDefault();
      onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => {
      window.removeEventListener("keydown", onKey);
      before?.focus?.();
    };
  }, []);
  const selected = servers.find((server) => server.id === selection) ?? shown[0];
  const detail = useRef<HTMLElement>(null);
  const body = useRef<HTMLDivElement>(null);
  const back = useRef<HTMLButtonElement>(null);
  // In the narrow layout, one column scrolls the filters and the whole list, and a server chosen
  // there shows its detail in the list's place, from its top, until the way back returns to the
  // list where it was. Side by side, list and detail are both in sight and this changes nothing.
  const [viewing, setViewing] = useState(false);
  const listScroll = useRef(0);
  // Every choice and every return, so that choosing the same server again shows its detail again.
  const [moves, setMoves] = useState(0);
  const pick = (id: string) => {
    onSelect(id);
    listScroll.current = body.current?.scrollTop ?? 0;
    setViewing(true);
    setMoves((count) => count + 1);
  };
  const leave = () => {
    setViewing(false);
    setMoves((count) => count + 1);
  };
  useEffect(() => {
    const column = body.current;
    if (moves === 0 || !column) return;
    // Only the narrow layout draws the way back (while a detail is shown) and leaves the detail
    // undrawn (while the list is): side by side, neither the scroll nor the focus moves.
    if (viewing && back.current?.offsetParent) {
      column.scrollTop = 0;
      back.current.focus();
    } else if (!viewing && detail.current?.offsetParent === null) {
      column.scrollTop = listScroll.current;
      column.querySelector<HTMLElement>('[role="option"][aria-selected="true"]')?.focus();
    }
  }, [moves]);
  const choose = (event: KeyboardEvent, id: string) => {
    if (event.key !== "Enter" && event.key !== " ") return;
    event.preventDefault();
    pick(id);
  };
  return createPortal(
    <div class="server-browser-backdrop" onMouseDown={(event) => event.target === event.currentTarget && onClose()}>
      <div class={viewing ? "server-browser sb-viewing" : "server-browser"} role="dialog" aria-modal="true" aria-label={translate("Sunucu tarayıcısı")}>
        <header class="sb-head">
          <div>
            <h2>{translate("Sunucu tarayıcısı")}</h2>
            <p class="lbl">{translate("{shown} / {total} sunucu gösteriliyor", { shown: shown.length, total: servers.length })}</p>
          </div>
          <button type="button" class="modal-close sb-close" ref={closeButton} aria-label={translate("Sunucu tarayıcısını kapat")} onClick={onClose}>
            ×
          </button>
        </header>
        <div class="sb-body" ref={body}>
          <div class="sb-side">
            <ServerFilters servers={servers} home={home} votes={votes} wide {...controls} />
            <div class="sb-list" role="listbox" aria-label={translate("Sunucular")}>
              {shown.length === 0 && <p class="empty">{translate("Bu filtrelerle sunucu bulunamadı.")}</p>}
              {shown.map((server, index) => (
                <div
                  key={server.id}
                  role="option"
                  tabIndex={0}
                  aria-selected={server.id === selected?.id}
                  class={server.sponsored ? "server-row sponsored" : "server-row"}
                  data-server={server.id}
                  style={{ "--i": Math.min(index, 14) }}
                  onClick={() => pick(server.id)}
                  onKeyDown={(event) => choose(event, server.id)}
                >
                  <ServerSummary server={server} status={statuses[server.id]} favourite={votes[server.id]?.favorite === true} allTags />
                </div>
              ))}
            </div>
          </div>
          {selected && (
            <ServerDetail
              pane={detail}
              back={back}
              onBack={leave}
              server={selected}
              status={statuses[selected.id]}
              vote={votes[selected.id]}
              ability={props.ability}
              joinDisabled={props.joinDisabled(selected)}
              actions={props.actions}
              toggleTag={controls.toggleTag}
              selectedTags={controls.filter.tags}
            />
          )}
        </div>
      </div>
    </div>,
    document.body,
  );
}
