import type { Server, ServerStatus } from "../servers/types";

// Only a picture carried in the status itself is shown: the page loads nothing from elsewhere.
const isInlinePicture = (address: string | null | undefined): address is string => typeof address === "string" && address.startsWith("data:image/");

// A server's own picture from its status, else the first two letters of its name.
export function ServerIcon({ server, status, class: extra }: { server: Server; status: ServerStatus | undefined; class?: string }) {
  const className = extra ? `zc-sv-icon ${extra}` : "zc-sv-icon";
  const favicon = status?.favicon;
  if (isInlinePicture(favicon)) return <img class={className} src={favicon} alt="" width={40} height={40} />;
  return (
    <span class={className} aria-hidden="true">
      {server.name.slice(0, 2).toUpperCase()}
    </span>
  );
}
