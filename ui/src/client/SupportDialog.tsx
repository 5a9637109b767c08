import { useEffect, useRef } from "preact/hooks";

import type { Run } from "../shell/page_types";
import { GAME_FAILED } from "../texts/native_literals";
import { translate } from "../texts/translate";

export const reportsGameFailure = (status: string) => status.includes(GAME_FAILED);

// Opens the dialog in its failure form when the status starts to report a failed game.
export function useGameFailureWatch(status: string, openFailure: () => void) {
  const reported = useRef(false);
  useEffect(() => {
    const failed = reportsGameFailure(status);
    if (failed && !reported.current) openFailure();
    reported.current = failed;
  }, [status]);
}

// Where a player finds help: after a failed game with a pointer to its log, else as a plain
// support card. The community addresses are not there yet, so their buttons wait.
export function SupportDialog({ failure, run, onClose }: { failure: boolean; run: Run; onClose: () => void }) {
  return (
    <div class="zc-support-backdrop" onClick={(event) => event.target === event.currentTarget && onClose()}>
      <div class={failure ? "zc-support failure" : "zc-support"} role="dialog" aria-modal="true" aria-labelledby="zc-support-title">
        <h2 id="zc-support-title">{failure ? translate("Oyun açılamadı") : translate("Destek")}</h2>
        <p>
          {failure
            ? translate(
                "Uyumsuz bir mod ya da eksik bir dosya oyunu durdurmuş olabilir. Oyun klasöründeki zenvarlauncher-game.log dosyasını Discord sunucumuza veya web sitemize göndererek bizden yardım alabilirsin.",
              )
            : translate("Bir sorunla karşılaşırsan Discord sunucumuzdan veya web sitemizden bize ulaşabilirsin.")}
        </p>
        <div class="actions">
          <button type="button" class="btn" disabled title={translate("Yakında")}>
            {translate("Discord")}
          </button>
          <button type="button" class="btn" disabled title={translate("Yakında")}>
            {translate("Web sitesi")}
          </button>
          <button type="button" class="btn zc-support-folder" onClick={() => run("open_folder", { target: "zclient" })}>
            {translate("Oyun klasörü")}
          </button>
          <button type="button" class="btn primary zc-support-close" onClick={onClose}>
            {translate("Kapat")}
          </button>
        </div>
      </div>
    </div>
  );
}
