import { useEffect, useState } from "preact/hooks";

import { errorText } from "../bridge";
import type { Server, ServerStatus } from "../servers/types";
import { translateNative } from "../texts/native_texts";
import { loadServers, pingAll } from "./server_list";

// The server list read once when shown, the chosen servers of it pinged once each with the given
// number of workers; a failed ping counts as offline.
export function usePingedServers(choose: (servers: Server[]) => Server[], workers: number) {
  const [servers, setServers] = useState<Server[] | null>(null);
  const [error, setError] = useState("");
  const [statuses, setStatuses] = useState<Record<string, ServerStatus>>({});
  useEffect(() => {
    let current = true;
    loadServers().then(
      (list) => {
        if (!current) return;
        const chosen = choose(list);
        setServers(chosen);
        pingAll(
          chosen.map((server) => server.id),
          workers,
          (id, status) => setStatuses((known) => ({ ...known, [id]: status })),
          () => !current,
        );
      },
      (failure: unknown) => current && setError(translateNative(errorText(failure))),
    );
    return () => {
      current = false;
    };
  }, []);
  return { servers, error, statuses };
}
