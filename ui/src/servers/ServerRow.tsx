import { Icon } from "../controls/Icon";
import { formatMilliseconds } from "../controls/units";
import { translate } from "../texts/translate";
import { PlayerCount, RegionFlag, ServerIcon } from "./ServerMarks";
import { latencyClass, tagName } from "./server_rules";
import type { Server, ServerStatus } from "./types";

interface ServerSummaryProps {
  server: Server;
  status?: ServerStatus;
  favourite: boolean;
  allTags?: boolean;
}

// What a row shows of a server: its picture, name, marks, region, kinds, players and latency.
export function ServerSummary({ server, status, favourite, allTags = false }: ServerSummaryProps) {
  const tags = (allTags ? server.tags : server.tags.slice(0, 2)).map(tagName);
  return (
    <>
      <ServerIcon server={server} status={status} />
      <span class="server-text">
        <b class="server-name">
          <span class="server-name-text" title={server.name}>
            {server.name}
          </span>
          {favourite && (
            <span class="server-fav" title={translate("Favorilerde")}>
              <Icon name="heart" />
            </span>
          )}
          {server.sponsored && <span class="badge sponsor">{translate("SPONSOR")}</span>}
        </b>
        <span class="server-meta">
          <RegionFlag country={server.country} />
          <span class="server-tags" title={tags.join(" · ")}>
            {tags.join(" · ")}
          </span>
        </span>
      </span>
      <span class="server-stats">
        <PlayerCount status={status} />
        {status?.latency_ms != null && (
          <span class={`latency ${latencyClass(status.latency_ms)}`}>{formatMilliseconds(status.latency_ms)}</span>
        )}
      </span>
    </>
  );
}

interface ServerRowProps extends ServerSummaryProps {
  index: number;
  joinTooltip: string;
  joinDisabled: boolean;
  onOpen: () => void;
  onJoin: () => void;
}

// A server in the panel: a button that opens its details, and its join button.
export function ServerRow({ server, status, favourite, index, joinTooltip, joinDisabled, onOpen, onJoin }: ServerRowProps) {
  return (
    <div class={server.sponsored ? "server-row sponsored" : "server-row"} data-server={server.id} style={{ "--i": Math.min(index, 12) }}>
      <button type="button" class="server-main" title={translate("Sunucu ayrıntıları")} onClick={onOpen}>
        <ServerSummary server={server} status={status} favourite={favourite} />
      </button>
      <button
        type="button"
        class="server-join"
        aria-label={translate("{name} sunucusuna katıl", { name: server.name })}
        title={joinTooltip}
        disabled={joinDisabled}
        onClick={onJoin}
      >
        <Icon name="play" />
      </button>
    </div>
  );
}
