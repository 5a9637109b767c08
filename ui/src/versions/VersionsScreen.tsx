import { useEffect, useMemo, useState } from "preact/hooks";

import { errorText } from "../bridge";
import { runningPercent } from "../controls/formatPercent";
import { Select } from "../controls/Select";
import { Toggle } from "../controls/Toggle";
import { cachedCatalog, catalogWindowEvent, refreshCatalog } from "../shell/catalog";
import type { ShellPage } from "../shell/page_types";
import type { CatalogVersion } from "../shell/types";
import { translateNative } from "../texts/native_texts";
import { markText, translate } from "../texts/translate";
import { FAMILY_INFO, filterFamilies, groupFamilies, sortFamilies, type FamilySort } from "./families";
import { useInstalledVersions } from "./installed";
import { VersionArtwork } from "./VersionArtwork";
import { VersionEffects } from "./VersionEffects";
import { VersionInstaller, type InstallJob } from "./VersionInstaller";

const SKELETONS = Array.from({ length: 12 }, (_, index) => index);

// The official catalog as family cards, and the installer of the chosen version beside them.
export function VersionsScreen({ s, run, go, onWorking, progress }: Pick<ShellPage, "s" | "run" | "go" | "onWorking" | "progress">) {
  const [catalog, setCatalog] = useState<CatalogVersion[]>(cachedCatalog);
  const [loading, setLoading] = useState(() => cachedCatalog().length === 0);
  const [error, setError] = useState("");
  const [retry, setRetry] = useState(0);
  const [search, setSearch] = useState("");
  const [sort, setSort] = useState<FamilySort>("popular");
  const [installedOnly, setInstalledOnly] = useState(false);
  const [showAll, setShowAll] = useState(false);
  const [snapshots, setSnapshots] = useState(false);
  const [old, setOld] = useState(false);
  const [familyId, setFamilyId] = useState<string | null>(null);
  const [versionId, setVersionId] = useState<string | null>(null);
  const [working, setWorking] = useState(false);
  const installedQuery = useInstalledVersions();
  const installed = installedQuery.data ?? [];
  const [job, setJob] = useState<InstallJob | null>(null);

  useEffect(() => {
    if (s.load_failed) return;
    let live = true;
    if (cachedCatalog().length === 0) setLoading(true);
    setError("");
    refreshCatalog().then(
      (list) => live && (setCatalog(list), setLoading(false)),
      (failure: unknown) => live && (setError(errorText(failure)), setLoading(false)),
    );
    const onCatalog = () => {
      setCatalog(cachedCatalog());
      setLoading(false);
    };
    window.addEventListener(catalogWindowEvent, onCatalog);
    return () => {
      live = false;
      window.removeEventListener(catalogWindowEvent, onCatalog);
    };
  }, [retry]);

  useEffect(() => onWorking(working), [working]);
  useEffect(() => () => onWorking(false), []);

  const installedIds = useMemo(() => new Set(installed.map((entry) => entry.mc)), [installedQuery.data]);
  const shownError = error || (installedQuery.error ? errorText(installedQuery.error) : "");
  const families = useMemo(
    () => sortFamilies(filterFamilies(groupFamilies(catalog, { snapshots, old }), { search, installedOnly, showAll }, installedIds), sort),
    [catalog, snapshots, old, search, installedOnly, showAll, installedIds, sort],
  );
  // A version install of the core that runs while this page is drawn anew is the install shown:
  // its version is chosen until the player chooses another, and its card carries its progress.
  const runningInstall = s.job?.installing ?? null;
  const runningFamily = runningInstall ? families.find((candidate) => candidate.versions.some((entry) => entry.id === runningInstall)) : undefined;
  const family =
    families.find((candidate) => candidate.id === (familyId ?? runningFamily?.id)) ?? families[0] ?? null;
  const shownVersionId = versionId ?? (familyId === null && runningFamily ? runningInstall : null);
  const version = family ? (family.versions.find((entry) => entry.id === shownVersionId) ?? family.versions[0]) : null;
  const cardJob: InstallJob | null =
    job ?? (runningInstall ? { mc: runningInstall, percent: progress === null ? null : runningPercent(progress) } : null);
  const supported = version !== null && s.versions.some((entry) => entry.id === version.id);
  const installedWith = (ids: Set<string>, loader: string) => installed.some((entry) => ids.has(entry.mc) && entry.loader === loader);

  return (
    <div class="versions-page">
      <div class="v-toolbar">
        <input
          type="search"
          class="v-search"
          aria-label={translate("Sürüm ara")}
          placeholder={translate("Sürüm ara… (örn. 1.18)")}
          value={search}
          disabled={working}
          onInput={(event) => setSearch(event.currentTarget.value)}
        />
        <Select
          class="v-sort"
          aria-label={translate("Sürümleri sırala")}
          title={translate("Popüler: önerilen aile sırası; kullanım istatistiği değildir.")}
          value={sort}
          disabled={working}
          onChange={(event) => setSort(event.target.value as FamilySort)}
        >
          <option value="popular">{translate("Popüler")}</option>
          <option value="newest">{translate("Yeni → eski")}</option>
          <option value="oldest">{translate("Eski → yeni")}</option>
        </Select>
        {(
          [
            ["installed-only", markText("Kurulu sürümler"), installedOnly, setInstalledOnly],
            ["show-all", markText("Tüm sürümleri göster"), showAll, setShowAll],
            ["snapshots", markText("Snapshot'ları göster"), snapshots, setSnapshots],
            ["old", markText("Eski sürümler (alpha/beta)"), old, setOld],
          ] as const
        ).map(([key, label, on, set]) => (
          <label class="v-toggle" key={key}>
            <Toggle data-filter={key} checked={on} disabled={working} onChange={(event) => set(event.currentTarget.checked)} />
            <span>{translate(label)}</span>
          </label>
        ))}
      </div>
      {shownError && (
        <div class="lbl setting-warning" role="alert">
          {`${translate("Sürüm kataloğu alınamadı:")} ${translateNative(shownError)}`}
          <button
            type="button"
            class="btn"
            onClick={() => {
              setRetry((count) => count + 1);
              installedQuery.refetch();
            }}
          >
            {translate("Yeniden dene")}
          </button>
        </div>
      )}
      <div class="v-layout">
        {loading ? (
          <div class="v-grid" role="status" aria-label={translate("Sürüm kataloğu hazırlanıyor")}>
            {SKELETONS.map((index) => (
              <div class="catalog-skeleton" key={index} />
            ))}
          </div>
        ) : (
          <div class="v-grid" aria-label={translate("Sürüm aileleri")}>
            {families.map((entry, index) => {
              const ids = new Set(entry.versions.map((candidate) => candidate.id));
              const chosen = entry.id === family?.id;
              const installing = cardJob !== null && ids.has(cardJob.mc);
              return (
                <button
                  type="button"
                  key={entry.id}
                  class={chosen ? "v-card v-selected" : "v-card"}
                  aria-pressed={chosen}
                  aria-label={translate("Minecraft {family} ailesini seç", { family: entry.id })}
                  data-family={entry.id}
                  disabled={working}
                  style={{ "--v-delay": `${Math.min(index, 14) * 35}ms` }}
                  onClick={() => {
                    setFamilyId(entry.id);
                    setVersionId(null);
                  }}
                >
                  <span class="v-poster">
                    <VersionArtwork family={entry.id} />
                    <VersionEffects family={entry.id} />
                    {entry.versions.some((candidate) => installedIds.has(candidate.id)) && (
                      <span class="v-installed" title={translate("KURULU")}>
                        {translate("KURULU")}
                      </span>
                    )}
                  </span>
                  <span class="v-loader-badges">
                    {(["Vanilla", "Fabric"] as const)
                      .filter((loader) => installedWith(ids, loader))
                      .map((loader) => (
                        <span key={loader} class="v-badge">{`${loader} ✓ `}</span>
                      ))}
                  </span>
                  {installing && (
                    <progress aria-label={translate("Kart kurulum ilerlemesi")} max={100} value={cardJob.percent ?? undefined} />
                  )}
                  <span class="v-card-foot">
                    <b translate={false}>{entry.id}</b>
                    <span aria-hidden="true">▶</span>
                  </span>
                </button>
              );
            })}
            {families.length === 0 && !shownError && <p class="empty">{translate("Bu filtrelerle eşleşen sürüm bulunamadı.")}</p>}
          </div>
        )}
        {family && version && (
          <aside class="v-panel glass" aria-label={translate("Seçili sürüm ailesi")}>
            <div class="v-preview">
              <VersionArtwork family={family.id} version={version.id} />
              <VersionEffects family={family.id} />
            </div>
            <h2>{`Minecraft ${family.id}`}</h2>
            <p class="v-subtitle" translate={false}>
              {FAMILY_INFO[family.id]?.title ??
                (family.id === "Snapshot" ? translate("Geliştirme sürümleri") : translate("Minecraft Java Edition"))}
            </p>
            {FAMILY_INFO[family.id] && <p class="lbl">{translate(FAMILY_INFO[family.id].description)}</p>}
            <span class="lbl">{translate("SÜRÜM")}</span>
            <Select
              id="version-patch"
              aria-label={translate("Ailedeki sürüm")}
              value={version.id}
              disabled={working}
              onChange={(event) => setVersionId(event.target.value)}
            >
              {family.versions.map((entry) => (
                <option key={entry.id} value={entry.id}>
                  {entry.type === "snapshot" ? `${entry.id} · Snapshot` : entry.id}
                </option>
              ))}
            </Select>
            {(["Vanilla", "Fabric"] as const)
              .filter((loader) => installed.some((entry) => entry.mc === version.id && entry.loader === loader))
              .map((loader) => (
                <span key={loader} class="v-badge v-ready">{`${loader} ${translate("✓ · Kurulu")}`}</span>
              ))}
            {!supported && (
              <p class="lbl setting-warning">
                {translate("Bu sürüm mevcut başlatma çekirdeğinde desteklenmiyor. Kurulum için desteklenen kararlı bir sürüm seç.")}
              </p>
            )}
            {version.type !== "release" && (
              <p class="lbl">{translate("Deneme ve eski sürümlerde dünya uyumluluğu değişebilir; ayrı profil kullan.")}</p>
            )}
            <VersionInstaller
              key={version.id}
              s={s}
              run={run}
              go={go}
              mc={version.id}
              supported={supported}
              installed={installed}
              progress={progress}
              working={working}
              setWorking={setWorking}
              setJob={setJob}
            />
          </aside>
        )}
      </div>
    </div>
  );
}
