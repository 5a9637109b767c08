import { inlineFavicon } from "../servers/server_rules";
import type { Server, ServerStatus } from "../servers/types";

// A server's own picture from its status, else the first two letters of its name.
export function ServerIcon({ server, status, class: extra }: { server: Server; status: ServerStatus | undefined; class?: string }) {
  const className = extra ? `zc-sv-icon ${extra}` : "zc-sv-icon";
  const favicon = inlineFavicon(status);
  if (favicon) return <img class={className} src={favicon} alt="" width={40} height={40} />;
  return (
    <span class={className} aria-hidden="true">
      {server.name.slice(0, 2).toUpperCase()}
    </span>
  );
}
