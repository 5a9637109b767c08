import type { JSX } from "preact";

import { launchButtonLabel } from "../home/launch_rules";
import type { PageKey, Run } from "../shell/page_types";
import type { AppState } from "../shell/types";
import { translate } from "../texts/translate";
import { dispatchClientLaunch } from "./launch_event";
import { ensurePerformanceChoice } from "./performance_choice";

// Starts ZClient's edition, or leads to the account page while there is no account.
export function PlayButton({ s, run, go, edition, progress }: { s: AppState; run: Run; go: (page: PageKey) => void; edition: string; progress: number | null }) {
  const label = launchButtonLabel(s);
  const enabled = !s.busy && !s.running && !s.load_failed;
  const play = async () => {
    if (label === "HESAP EKLE") {
      go("account");
      return;
    }
    if (!(await ensurePerformanceChoice())) return;
    dispatchClientLaunch("play");
    await run("zclient_play", {});
  };
  const classes = ["zc-launch-main", s.running && "run", s.busy && "busy"].filter(Boolean).join(" ");
  return (
    <button type="button" id="zc-play" class={classes} disabled={!enabled} onClick={play}>
      <b class="zc-launch-label">{translate(label)}</b>
      <small translate={false}>{`ZClient · Minecraft ${edition}`}</small>
      {s.busy && progress !== null && (
        <span class="zc-launch-progress" aria-hidden="true">
          <span style={{ width: `${Math.max(0, Math.min(100, progress))}%` } as JSX.CSSProperties} />
        </span>
      )}
    </button>
  );
}
