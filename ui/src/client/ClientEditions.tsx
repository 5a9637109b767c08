import { useEffect, useRef, useState } from "preact/hooks";

import { errorText, invoke } from "../bridge";
import type { ShellPage } from "../shell/page_types";
import { translateNative } from "../texts/native_texts";
import { translate } from "../texts/translate";
import { versionFamily } from "../versions/families";
import { VersionArtwork } from "../versions/VersionArtwork";
import { VersionEffects } from "../versions/VersionEffects";
import { ClientIcon } from "./ClientIcon";
import { readEditions, type ZClientVersionStatus } from "./editions";
import { dispatchClientLaunch } from "./launch_event";
import { ensurePerformanceChoice } from "./performance_choice";

const familyOf = (minecraft: string) => versionFamily({ id: minecraft, type: "release" });

function Cover({ minecraft }: { minecraft: string }) {
  const family = familyOf(minecraft);
  return (
    <div class="zc-edition-cover">
      <VersionArtwork family={family} version={minecraft} />
      <VersionEffects family={family} />
    </div>
  );
}

function Head({ minecraft, tag }: { minecraft: string; tag: string | null }) {
  return (
    <div class="zc-edition-head">
      <ClientIcon name="layers" size={20} />
      <span>
        <b translate={false}>{`Minecraft ${minecraft}`}</b>
        <small>{translate("Fabric · ZClient")}</small>
      </span>
      {tag && <em class="zc-tag">{tag}</em>}
    </div>
  );
}

// The client's editions: choose one, install or repair it, and give it or take away its
// performance mods.
export function ClientEditions({ s, run }: Pick<ShellPage, "s" | "run">) {
  const [editions, setEditions] = useState<ZClientVersionStatus[]>([]);
  const [error, setError] = useState("");
  const [working, setWorking] = useState<string | null>(null);
  const read = useRef(false);

  // Read when shown, and again whenever the core has finished something.
  useEffect(() => {
    if (s.busy && read.current) return;
    read.current = true;
    let current = true;
    readEditions().then(
      (list) => current && Array.isArray(list) && setEditions(list),
      (failure: unknown) => current && setError(translateNative(errorText(failure))),
    );
    return () => {
      current = false;
    };
  }, [s.busy]);

  const idle = !s.busy && !s.running && !s.load_failed;

  const select = async (version: string): Promise<boolean> => {
    try {
      setEditions(await invoke("zclient_select_version", { version }));
      setError("");
      return true;
    } catch (failure) {
      setError(translateNative(errorText(failure)));
      return false;
    }
  };

  const togglePerformance = async (edition: ZClientVersionStatus) => {
    setWorking(edition.minecraft);
    try {
      setEditions(await invoke("zclient_performance", { version: edition.minecraft, install: edition.performance !== "installed" }));
    } catch (failure) {
      setError(translateNative(errorText(failure)));
    } finally {
      setWorking(null);
    }
  };

  const install = async (edition: ZClientVersionStatus) => {
    if (!edition.selected && !(await select(edition.minecraft))) return;
    if (!(await ensurePerformanceChoice())) return;
    dispatchClientLaunch("install");
    await run("zclient_install", {});
  };

  const ready = editions.filter((edition) => edition.ready);
  const coming = editions.filter((edition) => !edition.ready);
  return (
    <div class="zc-editions">
      <div class="zc-banner">
        <ClientIcon name="layers" size={34} />
        <div>
          <h2>{translate("ZClient hangi sürümlerde çalışır?")}</h2>
          <p>
            {translate(
              "ZClient, Fabric üzerinde çalışan kendi istemcimizdir. Her Minecraft sürümü için ayrı derlenir; hazır olan sürümü seçip kurabilir, Oyna sayfasından başlatabilirsin. Yeni sürümler hazırlandıkça burada açılır.",
            )}
          </p>
        </div>
      </div>
      {error && (
        <p class="zc-servers-note" role="alert">
          {error}
        </p>
      )}
      <div class="zc-edition-grid">
        {ready.map((edition) => {
          const perfInstalled = edition.performance === "installed";
          return (
            <article key={edition.minecraft} class={edition.selected ? "zc-edition on" : "zc-edition"} data-edition={edition.minecraft}>
              <Cover minecraft={edition.minecraft} />
              <Head minecraft={edition.minecraft} tag={edition.selected ? translate("Seçili") : null} />
              <ul class="zc-edition-points">
                <li class="muted">
                  <ClientIcon name="modules" size={16} />
                  {translate("Oyun içi modül ve menü içermez")}
                </li>
                <li class={edition.installed ? undefined : "muted"}>
                  <ClientIcon name={edition.installed ? "check" : "download"} size={16} />
                  {edition.installed ? translate("Kurulu") : translate("Henüz indirilmedi")}
                </li>
                <li class={perfInstalled ? undefined : "muted"}>
                  <ClientIcon name="bolt" size={16} />
                  {perfInstalled ? translate("Performans modları kurulu") : translate("Performans modları kurulu değil")}
                </li>
              </ul>
              <div class="zc-edition-actions">
                <button
                  type="button"
                  class="btn zc-edition-perf"
                  disabled={!idle || working === edition.minecraft}
                  onClick={() => togglePerformance(edition)}
                >
                  {working === edition.minecraft
                    ? translate("Kuruluyor…")
                    : perfInstalled
                      ? translate("Performans modlarını kaldır")
                      : translate("Performans modlarını kur")}
                </button>
                {!edition.selected && (
                  <button type="button" class="btn zc-edition-select" disabled={!idle} onClick={() => select(edition.minecraft)}>
                    {translate("Bu sürümü seç")}
                  </button>
                )}
                <button type="button" class="btn primary zc-edition-install" disabled={!idle} onClick={() => install(edition)}>
                  {edition.installed ? translate("Onar / güncelle") : translate("Kur")}
                </button>
              </div>
            </article>
          );
        })}
        {coming.map((edition) => (
          <article key={edition.minecraft} class="zc-edition soon" data-edition={edition.minecraft}>
            <Cover minecraft={edition.minecraft} />
            <Head minecraft={edition.minecraft} tag={translate("Yakında")} />
            <p class="zc-edition-soon">{translate("Bu sürüm için ZClient hazırlanıyor.")}</p>
          </article>
        ))}
      </div>
    </div>
  );
}
