import { CountryFlag } from "../controls/CountryFlag";
import { formatMilliseconds } from "../controls/units";
import { usePreferences } from "../preferences/context";
import { ServerIcon } from "../servers/ServerMarks";
import { latencyClass, sortServers } from "../servers/server_rules";
import type { Server, ServerStatus } from "../servers/types";
import type { PageKey, Run } from "../shell/page_types";
import type { AppState } from "../shell/types";
import { formatLocale, translate } from "../texts/translate";
import { ClientIcon } from "./ClientIcon";
import { usePingedServers } from "./pinged_servers";
import { languageHomeCountries } from "./server_list";
import { canJoinServers, useServerJoin } from "./server_join";
import { ServerListNote } from "./ServerListNote";

const SHOWN = 8;
const PING_WORKERS = 3;

// The servers the Play page suggests: those of the player's home countries (all when none is
// there), the promoted ones first.
export function previewServers(servers: readonly Server[], home: readonly string[]): Server[] {
  const local = servers.filter((server) => home.includes(server.country));
  const candidates = local.length > 0 ? local : [...servers];
  return sortServers(candidates, "featured", { home, votes: {}, statuses: {}, locale: "en" }).slice(0, SHOWN);
}

function Players({ status }: { status: ServerStatus | undefined }) {
  if (!status) return <small class="zc-sv-players">{translate("Kontrol ediliyor…")}</small>;
  if (!status.online) return <small class="zc-sv-players off">{translate("Çevrimdışı")}</small>;
  return (
    <small class="zc-sv-players">
      {translate("{count} çevrimiçi", { count: (status.players ?? 0).toLocaleString(formatLocale()) })}
      {status.latency_ms !== null && (
        <>
          {" · "}
          <span class={`latency ${latencyClass(status.latency_ms)}`}>{formatMilliseconds(status.latency_ms)}</span>
        </>
      )}
    </small>
  );
}

// A few servers under the Play page's stage, each with its live status and a join button.
export function ServerPreview({ s, run, go, notice }: { s: AppState; run: Run; go: (page: PageKey) => void; notice: (text: string) => void }) {
  const { language } = usePreferences();
  const { servers, error, statuses } = usePingedServers((list) => previewServers(list, languageHomeCountries(language)), PING_WORKERS);
  const { joining, join } = useServerJoin(run, notice);

  const joinable = canJoinServers(s) && joining === null;
  return (
    <section class="zc-preview" aria-label={translate("Sunucular")}>
      <div class="zc-preview-head">
        <h2>
          <ClientIcon name="server" size={18} />
          {translate("Sunucular")}
        </h2>
        <button type="button" class="zc-more" onClick={() => go("servers")}>
          {translate("Tümünü gör")} <span aria-hidden="true">→</span>
        </button>
      </div>
      {error || servers === null ? (
        <ServerListNote error={error} />
      ) : (
        <div class="zc-preview-list">
          {servers.map((server, index) => (
            <div class="zc-preview-card" key={server.id} data-server={server.id} style={{ "--i": index }}>
              <button type="button" class="zc-preview-open" onClick={() => go("servers")}>
                <ServerIcon server={server} status={statuses[server.id]} class="zc-sv-icon" />
                <span class="zc-preview-text">
                  <b>
                    <span class="cut-text" title={server.name}>
                      {server.name}
                    </span>
                    <CountryFlag code={server.country} />
                  </b>
                  <Players status={statuses[server.id]} />
                </span>
              </button>
              <button type="button" class="btn zc-preview-join" disabled={!joinable} onClick={() => join(server)}>
                {joining === server.id ? translate("Hazırlanıyor…") : translate("Bağlan")}
              </button>
            </div>
          ))}
        </div>
      )}
    </section>
  );
}
