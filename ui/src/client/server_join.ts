import { useState } from "preact/hooks";

import type { Run } from "../shell/page_types";
import type { AppState } from "../shell/types";
import { translate } from "../texts/translate";
import type { Server } from "../servers/types";
import { dispatchClientLaunch } from "./launch_event";
import { ensurePerformanceChoice } from "./performance_choice";

// Whether a server can be joined through the client now: an idle, loaded core and a selected
// account (the client needs no profile).
export const canJoinServers = (s: AppState) =>
  !s.busy && !s.running && !s.load_failed && s.accounts.some((account) => account.id === s.selected_account);

// Joins servers through the client, one at a time, after the performance question.
export function useServerJoin(run: Run, notice: (text: string) => void) {
  const [joining, setJoining] = useState<string | null>(null);
  const join = async (server: Server) => {
    if (!(await ensurePerformanceChoice())) return;
    setJoining(server.id);
    dispatchClientLaunch("play");
    const reply = await run("join_server", { id: server.id, zclient: true });
    setJoining(null);
    if (reply) notice(translate("{name} sunucusuna bağlanılıyor…", { name: server.name }));
  };
  return { joining, join };
}
