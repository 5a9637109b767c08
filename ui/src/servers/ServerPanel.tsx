import { useEffect, useMemo, useState } from "preact/hooks";

import { isResting } from "../appearance/rest";
import { errorText, invoke } from "../bridge";
import { Icon } from "../controls/Icon";
import { usePreferences } from "../preferences/context";
import { commandAnswers, commandKey, useCommandQuery } from "../shell/command_query";
import type { ShellPage } from "../shell/page_types";
import { translateNative } from "../texts/native_texts";
import { currentLanguage, formatLocale, markText, translate } from "../texts/translate";
import { copyAddress } from "./copy_address";
import { joinAbility } from "./join";
import { PING_REPEAT_MS, startPingPass } from "./ping_pass";
import { storedScope, storeScope } from "./scope";
import { ServerBrowserDialog, type ServerActions } from "./ServerBrowserDialog";
import type { FilterControls } from "./ServerFilters";
import { ServerFilters } from "./ServerFilters";
import { ServerMascot } from "./ServerMarks";
import { ServerRow } from "./ServerRow";
import { acceptedVotes, homeCountries, onlineTotal, pingKey, serverAddress, visibleServers } from "./server_rules";
import type { Scope, Server, ServerSort, ServerStatus, Vote } from "./types";
import { useVoteActions } from "./vote_actions";
import "./servers.css";

const LIST_FAILED = markText("Sunucu listesi alınamadı.");

// The community servers beside Home: filtered, sorted and pinged while shown, with votes,
// ratings and favourites kept on this computer, and a join button for each.
export function ServerPanel({ s, run, notice }: Pick<ShellPage, "s" | "run" | "notice">) {
  const { prefs, update } = usePreferences();
  // The list and the votes come from the window's answer cache: Home drawn again shows them at once.
  const listQuery = useCommandQuery("servers_list", {});
  const votesQuery = useCommandQuery("servers_votes", {});
  const servers = Array.isArray(listQuery.data?.servers) ? (listQuery.data.servers as Server[]) : null;
  const loading = listQuery.pending;
  const error = listQuery.error !== null ? errorText(listQuery.error) : listQuery.data !== undefined && servers === null ? LIST_FAILED : "";
  const votes = useMemo(() => acceptedVotes(votesQuery.data), [votesQuery.data]);
  const setVotes = (change: (current: Record<string, Vote>) => Record<string, Vote>) =>
    commandAnswers.setQueryData<Record<string, Vote>>(commandKey("servers_votes"), (current) => change(acceptedVotes(current)));
  const [statuses, setStatuses] = useState<Record<string, ServerStatus>>({});
  const [scope, setScopeState] = useState<Scope>(storedScope);
  const [tags, setTags] = useState<string[]>([]);
  const [query, setQuery] = useState("");
  const [sort, setSort] = useState<ServerSort>("featured");
  const [selection, setSelection] = useState<string | null>(null);
  const [joining, setJoining] = useState<string | null>(null);
  const collapsed = prefs.server_panel_collapsed;

  const setScope = (next: Scope) => {
    setScopeState(next);
    storeScope(next);
  };
  const list = servers ?? [];
  const language = currentLanguage();
  const home = useMemo(() => homeCountries(language, list), [language, servers]);
  const filter = { scope, tags, query, sort };
  const shown = visibleServers(list, filter, { home, votes, statuses, locale: formatLocale() });
  const key = pingKey(shown);

  useEffect(() => {
    if (key === "" || s.running) return;
    const ids = key.split(",");
    const ping = (id: string) => invoke("server_ping", { id });
    const store = (id: string, status: ServerStatus) => setStatuses((current) => ({ ...current, [id]: status }));
    let cancel = startPingPass(ids, ping, store);
    const repeat = setInterval(() => {
      // A resting window polls nothing; the next pass after the rest brings the statuses up to date.
      if (isResting()) return;
      cancel();
      cancel = startPingPass(ids, ping, store);
    }, PING_REPEAT_MS);
    return () => {
      cancel();
      clearInterval(repeat);
    };
  }, [key, s.running]);

  const controls: FilterControls = {
    filter,
    setScope,
    toggleTag: (tag) => setTags((current) => (current.includes(tag) ? current.filter((entry) => entry !== tag) : [...current, tag])),
    setQuery,
    setSort,
    clear: () => {
      setScope("home");
      setTags([]);
      setQuery("");
    },
  };

  const ability = joinAbility(s);
  const joinDisabled = (server: Server) => !ability.possible || joining === server.id || statuses[server.id]?.online === false;
  const failed = (failure: unknown) => notice(translateNative(errorText(failure)));
  const voteActions = useVoteActions(votes, setVotes, notice);
  const actions: ServerActions = {
    ...voteActions,
    copy: (server) => copyAddress(serverAddress(server), notice),
    openLink: (server, discord) => invoke("server_open_link", { id: server.id, discord }).catch(failed),
    join: async (server) => {
      setJoining(server.id);
      const reply = await run("join_server", { id: server.id });
      setJoining(null);
      if (!reply) return;
      notice(translate("{name} sunucusuna bağlanılıyor…", { name: server.name }));
      setSelection(null);
    },
  };

  const total = onlineTotal(statuses);
  return (
    <aside class={collapsed ? "server-panel collapsed" : "server-panel"} aria-label={translate("Sunucular")}>
      <ServerMascot />
      <div class="server-head">
        <button
          type="button"
          class="server-toggle"
          aria-expanded={!collapsed}
          title={collapsed ? translate("Sunucu panelini genişlet") : translate("Sunucu panelini daralt")}
          onClick={() => update({ server_panel_collapsed: !collapsed })}
        >
          {translate("Sunucular")}
          <span class="chevron" aria-hidden="true">
            ▾
          </span>
        </button>
        {total > 0 && (
          <span class="server-online">
            <i class="online-dot" aria-hidden="true" />
            {translate("{count} çevrimiçi", { count: total.toLocaleString(formatLocale()) })}
          </span>
        )}
      </div>
      {!collapsed && (
        <>
          <ServerFilters servers={list} home={home} votes={votes} {...controls} />
          <div class="server-list">
            {loading && <p class="empty">{translate("Sunucular yükleniyor…")}</p>}
            {error && (
              <p class="empty server-error" role="alert">
                {translateNative(error)}
              </p>
            )}
            {!loading && !error && shown.length === 0 && <p class="empty">{translate("Bu filtrelerle sunucu bulunamadı.")}</p>}
            {shown.map((server, index) => (
              <ServerRow
                key={server.id}
                server={server}
                status={statuses[server.id]}
                favourite={votes[server.id]?.favorite === true}
                index={index}
                joinTooltip={ability.tooltip}
                joinDisabled={joinDisabled(server)}
                onOpen={() => setSelection(server.id)}
                onJoin={() => actions.join(server)}
              />
            ))}
          </div>
          <button type="button" class="btn server-browse" disabled={list.length === 0} onClick={() => setSelection((shown[0] ?? list[0]).id)}>
            <Icon name="maximize" />
            {translate("Tümünü gör")}
            <small>{list.length.toLocaleString(formatLocale())}</small>
          </button>
        </>
      )}
      {selection !== null && (
        <ServerBrowserDialog
          servers={list}
          shown={shown}
          home={home}
          votes={votes}
          statuses={statuses}
          controls={controls}
          selection={selection}
          onSelect={setSelection}
          onClose={() => setSelection(null)}
          ability={ability}
          joinDisabled={joinDisabled}
          actions={actions}
        />
      )}
    </aside>
  );
}
