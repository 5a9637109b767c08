import { createElement, type JSX } from "preact";

import type { ModrinthHit } from "../bridge";
import { ProxiedImage } from "../description/ProxiedImage";
import { Select } from "../controls/Select";
import { profileImageSource } from "../profiles/profile_rules";
import type { AppState, Profile } from "../shell/types";
import { formatLocale, translate } from "../texts/translate";
import { categoryText, ENVIRONMENT_TEXTS } from "./categories";
import {
  CONTENT_KINDS,
  customProfiles,
  isModCapable,
  LOADER_CATEGORIES,
  MODRINTH_CATEGORIES,
  MODRINTH_PAGE,
  MODRINTH_SORTS,
  pager,
  versionChips,
  type ContentKindKey,
} from "./discover_rules";

// What the install button of a Modrinth project may do, the same on a card and a project page.
export interface InstallAction {
  kind: ContentKindKey;
  locked: boolean;
  installingProject: string | null;
  installed: (projectId: string) => boolean;
  install: (hit: ModrinthHit, version?: string) => void;
  remove: (projectId: string) => void;
}

export function formatNumber(value: number): string {
  return value.toLocaleString(formatLocale());
}

export function InstallButton({ hit, action }: { hit: ModrinthHit; action: InstallAction }) {
  if (action.installingProject === hit.project_id) {
    return (
      <button type="button" class="btn primary" disabled>
        {translate("Kuruluyor…")}
      </button>
    );
  }
  if (action.kind === "modpack") {
    return (
      <button type="button" class="btn" disabled title={translate("Mod paketi kurulumu bir sonraki aşamada gelecek.")}>
        {translate("Yakında")}
      </button>
    );
  }
  if (action.installed(hit.project_id) && action.kind !== "mod") {
    return (
      <button type="button" class="btn mod-installed" disabled>
        {translate("Kurulu ✓")}
      </button>
    );
  }
  if (action.installed(hit.project_id)) {
    return (
      <span class="mod-installed">
        <button type="button" class="btn" disabled>
          {translate("Kurulu ✓")}
        </button>
        <details class="mod-menu">
          <summary class="btn" aria-label={translate("Mod işlemleri")}>
            ⋯
          </summary>
          <button type="button" class="btn danger" disabled={action.locked} onClick={() => action.remove(hit.project_id)}>
            {translate("Kaldır")}
          </button>
        </details>
      </span>
    );
  }
  return (
    <button type="button" class="btn primary mod-install" disabled={action.locked} onClick={() => action.install(hit)}>
      {translate("Kur")}
    </button>
  );
}

export function KindTabs({
  kind,
  changeKind,
  installedTab,
  installedCount,
  toggleInstalled,
}: {
  kind: ContentKindKey;
  changeKind: (kind: ContentKindKey) => void;
  installedTab: boolean;
  installedCount: number;
  toggleInstalled: (on: boolean) => void;
}) {
  return (
    <div class="mod-view-tabs" role="tablist">
      {CONTENT_KINDS.map((entry) => (
        <button
          key={entry.key}
          type="button"
          role="tab"
          class={entry.key === kind && !installedTab ? "btn on" : "btn"}
          aria-selected={entry.key === kind && !installedTab}
          data-kind={entry.key}
          onClick={() => changeKind(entry.key)}
        >
          {translate(entry.label)}
        </button>
      ))}
      {kind === "mod" && (
        <button
          type="button"
          role="tab"
          class={installedTab ? "btn on" : "btn"}
          aria-selected={installedTab}
          data-kind="installed"
          onClick={() => toggleInstalled(!installedTab)}
        >
          {translate("Kurulu ({count})", { count: installedCount })}
        </button>
      )}
    </div>
  );
}

interface FilterState {
  kind: ContentKindKey;
  categories: string[];
  setCategories: (categories: string[]) => void;
  loaderFilter: boolean;
  setLoaderFilter: (on: boolean) => void;
  gameVersion: string;
  setGameVersion: (version: string) => void;
  environment: string;
  setEnvironment: (environment: string) => void;
}

function toggled(list: readonly string[], value: string): string[] {
  return list.includes(value) ? list.filter((entry) => entry !== value) : [...list, value];
}

export function SearchBar(props: FilterState & { query: string; setQuery: (query: string) => void; sort: string; setSort: (sort: string) => void }) {
  const { kind, query, setQuery, categories, setCategories, loaderFilter, setLoaderFilter, gameVersion, setGameVersion, environment, setEnvironment } = props;
  const clear = () => {
    setQuery("");
    setCategories([]);
    setGameVersion("");
    setEnvironment("");
    setLoaderFilter(false);
  };
  return (
    <>
      <div class="v-toolbar">
        <input
          type="search"
          value={query}
          placeholder={translate(kind === "mod" ? "Mod ara…" : "Ara…")}
          aria-label={translate("Mod ara")}
          onInput={(event) => setQuery(event.currentTarget.value)}
        />
        <Select value={props.sort} aria-label={translate("Mod sıralama")} onChange={(event) => props.setSort(event.target.value)}>
          {MODRINTH_SORTS.map((choice) => (
            <option key={choice.value} value={choice.value}>
              {translate(choice.label)}
            </option>
          ))}
        </Select>
      </div>
      <div class="active-mod-filters" aria-label={translate("Aktif filtreler")}>
        {query && (
          <button type="button" class="chip" onClick={() => setQuery("")}>
            {translate("Arama:")} {query} ×
          </button>
        )}
        {categories.map((category) => (
          <button key={category} type="button" class="chip" onClick={() => setCategories(categories.filter((entry) => entry !== category))}>
            {categoryText(category)} ×
          </button>
        ))}
        {kind === "mod" && loaderFilter && (
          <button type="button" class="chip" onClick={() => setLoaderFilter(false)}>
            Fabric ×
          </button>
        )}
        {gameVersion && (
          <button type="button" class="chip" onClick={() => setGameVersion("")}>
            {gameVersion} ×
          </button>
        )}
        {kind === "mod" && environment && (
          <button type="button" class="chip" onClick={() => setEnvironment("")}>
            {translate(environment === "client" ? ENVIRONMENT_TEXTS.client : ENVIRONMENT_TEXTS.server)} ×
          </button>
        )}
        <button type="button" class="chip clear" onClick={clear}>
          {translate("Temizle")}
        </button>
      </div>
    </>
  );
}

export function profileLabel(profile: Profile): string {
  return `${profile.name} · ${profile.version} · ${profile.loader}`;
}

// The entries of a profile list, each with the profile's icon beside its name. They are plain
// option elements, which is what the list control reads.
export function profileOptions(profiles: readonly Profile[]) {
  return profiles.map((profile) => {
    const icon = <img class="mod-profile-icon" src={profileImageSource(profile.appearance.icon, "icon")} alt="" />;
    return createElement("option", { key: profile.id, value: profile.id, icon } as JSX.HTMLAttributes<HTMLOptionElement>, profileLabel(profile));
  });
}

export function FilterColumn(
  props: FilterState & {
    s: AppState;
    target: string | null;
    targetProfile: Profile | null;
    chooseTarget: (id: string) => void;
    targetLocked: boolean;
    counts: Record<string, number>;
  },
) {
  const { s, kind, targetProfile, categories, setCategories, counts } = props;
  const modCapable = isModCapable(targetProfile);
  const hint =
    kind !== "mod"
      ? translate("Kurarken hedef profili ayrıca seçebilirsin.")
      : modCapable
        ? translate("Modlar bu profilin mods klasörüne kurulacak.")
        : translate("Mod kurmak için Fabric profili oluştur.");
  return (
    <aside class="glass mod-filters">
      <label>
        <span class="lbl">{translate("Hedef profil")}</span>
        <Select value={props.target ?? ""} disabled={props.targetLocked} aria-label={translate("Hedef profil")} onChange={(event) => props.chooseTarget(event.target.value)}>
          <option value="">{translate("Profil seç")}</option>
          {profileOptions(customProfiles(s))}
        </Select>
      </label>
      <p class="lbl mod-hint">{hint}</p>
      <fieldset class="mod-category-checks">
        <legend>
          {translate("Kategoriler")} <small title={translate("Aynı sorgu, sürüm ve ortam için toplam sonuç sayıları")}>{translate("(sonuç)")}</small>
        </legend>
        {MODRINTH_CATEGORIES[kind].map((category) => (
          <label key={category} class="mod-check">
            <input type="checkbox" checked={categories.includes(category)} onChange={() => setCategories(toggled(categories, category))} />
            <span>{categoryText(category)}</span>
            <span class="mod-count">{category in counts ? formatNumber(counts[category]) : "…"}</span>
          </label>
        ))}
      </fieldset>
      {kind === "mod" && (
        <>
          <fieldset>
            <legend>{translate("Mod yükleyici")}</legend>
            <label class="mod-check">
              <input type="checkbox" checked={props.loaderFilter} onChange={(event) => props.setLoaderFilter(event.currentTarget.checked)} />
              <span>{modCapable ? targetProfile.loader : "Fabric"}</span>
            </label>
          </fieldset>
          <fieldset>
            <legend>{translate("Ortam")}</legend>
            {[
              ["", translate("Tümü")],
              ["client", translate(ENVIRONMENT_TEXTS.client)],
              ["server", translate(ENVIRONMENT_TEXTS.server)],
            ].map(([value, label]) => (
              <label key={value} class="mod-check">
                <input type="radio" name="mod-environment" checked={props.environment === value} onChange={() => props.setEnvironment(value)} />
                <span>{label}</span>
              </label>
            ))}
          </fieldset>
        </>
      )}
      <label>
        <span class="lbl">{translate("Oyun sürümü")}</span>
        <Select value={props.gameVersion} aria-label={translate("Oyun sürümü")} onChange={(event) => props.setGameVersion(event.target.value)}>
          <option value="">{translate("Tümü")}</option>
          {s.versions.map((version) => (
            <option key={version.id} value={version.id}>
              {version.id}
            </option>
          ))}
        </Select>
      </label>
      <div class="version-chips">
        {versionChips(s, props.gameVersion).map((version) => (
          <button
            key={version}
            type="button"
            class={version === props.gameVersion ? "chip on" : "chip"}
            aria-pressed={version === props.gameVersion}
            onClick={() => props.setGameVersion(version === props.gameVersion ? "" : version)}
          >
            {version}
          </button>
        ))}
      </div>
    </aside>
  );
}

function ResultCard({ hit, index, action, view }: { hit: ModrinthHit; index: number; action: InstallAction; view: (hit: ModrinthHit) => void }) {
  // Only the id and title are sure to be there; the rest may be missing from a hit.
  const categories = hit.categories ?? [];
  const loaders = categories.filter((category) => LOADER_CATEGORIES.includes(category));
  const others = categories.filter((category) => !LOADER_CATEGORIES.includes(category)).slice(0, 5);
  const style = { animationDelay: `${Math.min(index, 8) * 35}ms` } as JSX.CSSProperties;
  return (
    <article class="glass mod-card" style={style} data-project={hit.project_id}>
      <div class="mod-card-head">
        {hit.icon_url ? <ProxiedImage src={hit.icon_url} className="mod-icon" silent /> : <span class="mod-icon" />}
        <div>
          <h3>{hit.title}</h3>
          <span class="lbl">
            {translate("yazar:")} {hit.author}
          </span>
        </div>
      </div>
      <p class="mod-description">{hit.description}</p>
      <div class="mod-tags">
        {loaders.map((loader) => (
          <span key={loader} class="mod-loader-badge" data-loader={loader}>
            {loader}
          </span>
        ))}
        {others.map((category) => (
          <span key={category} class="mod-tag">
            {categoryText(category)}
          </span>
        ))}
      </div>
      <div class="mod-stats">
        <span title={translate("İndirme")}>↓ {formatNumber(hit.downloads ?? 0)}</span>
        {typeof hit.follows === "number" && <span title={translate("Takipçi")}>♡ {formatNumber(hit.follows)}</span>}
        <span title={translate("Son güncelleme")}>◷ {(hit.date_modified ?? "").slice(0, 10)}</span>
      </div>
      <div class="actions">
        <button type="button" class="btn" onClick={() => view(hit)}>
          {translate("Görüntüle")}
        </button>
        <InstallButton hit={hit} action={action} />
      </div>
    </article>
  );
}

export function ResultCards({
  loading,
  error,
  retry,
  results,
  action,
  view,
}: {
  loading: boolean;
  error: string | null;
  retry: () => void;
  results: ModrinthHit[];
  action: InstallAction;
  view: (hit: ModrinthHit) => void;
}) {
  if (loading) {
    return (
      <div class="mods-grid" aria-busy="true">
        {Array.from({ length: 6 }, (_, index) => (
          <div key={index} class="glass mod-card skeleton" />
        ))}
      </div>
    );
  }
  if (error) {
    return (
      <div class="mod-search-error" role="alert">
        <p>{error}</p>
        <button type="button" class="btn" onClick={retry}>
          {translate("Tekrar dene")}
        </button>
      </div>
    );
  }
  if (results.length === 0) return <p class="mod-empty">{translate("Bu filtrelerle mod bulunamadı.")}</p>;
  return (
    <div class="mods-grid">
      {results.map((hit, index) => (
        <ResultCard key={hit.project_id} hit={hit} index={index} action={action} view={view} />
      ))}
    </div>
  );
}

export function ModrinthPager({ offset, total, loading, setOffset }: { offset: number; total: number; loading: boolean; setOffset: (offset: number) => void }) {
  const position = pager(offset, total, MODRINTH_PAGE);
  return (
    <nav class="mod-pagination">
      <button type="button" class="btn" disabled={position.previous === null || loading} onClick={() => position.previous !== null && setOffset(position.previous)}>
        {translate("Önceki")}
      </button>
      <span class="lbl">
        {position.page} · {formatNumber(total)} {translate("sonuç")}
      </span>
      <button type="button" class="btn" disabled={position.next === null || loading} onClick={() => position.next !== null && setOffset(position.next)}>
        {translate("Sonraki")}
      </button>
    </nav>
  );
}
