import { useEffect, useRef, useState } from "preact/hooks";

import { errorText, invoke, type CfFile, type CurseForgeCategory, type CurseForgeKeySource, type CurseForgeProject } from "../bridge";
import { Icon } from "../controls/Icon";
import { Select } from "../controls/Select";
import { formatMegabytes } from "../controls/units";
import { LazyModContent } from "../description/LazyModContent";
import { ProxiedImage } from "../description/ProxiedImage";
import type { ShellPage } from "../shell/page_types";
import type { AppState, Profile } from "../shell/types";
import { formatLocale, markText, translate } from "../texts/translate";
import { isKeyRefusal, keyRefusal } from "../settings/curseforge_key_problem";
import { translateNative } from "../texts/native_texts";
import { categoryText } from "./categories";
import { ContentInstallDialog } from "./ContentInstallDialog";
import { packInstalled } from "./installed_packs";
import { CurseForgeInstallDialog } from "./CurseForgeInstallDialog";
import {
  CONTENT_KINDS,
  CURSEFORGE_PAGE,
  CURSEFORGE_SORTS,
  curseForgePager,
  curseForgeTotal,
  customProfiles,
  isModCapable,
  releaseVersions,
  type ContentKindKey,
} from "./discover_rules";
import { ExternalLinkDialog, PictureViewer, type Picture } from "./DiscoverDialogs";
import { useDebounced } from "./job_events";
import { commandError } from "./mod_jobs";
import { formatNumber, profileOptions } from "./ModrinthParts";
import { SourceMark } from "./SourceMark";

interface CurseForgeProps {
  s: AppState;
  onState: ShellPage["onState"];
  notice: (text: string) => void;
  goSettings: (row?: string) => void;
}

const SEARCH_PAUSE_MS = 350;
const TABS = [markText("Açıklama"), markText("Galeri"), markText("Dosyalar")] as const;
type Tab = (typeof TABS)[number];

function compactNumber(value: number): string {
  return new Intl.NumberFormat(formatLocale(), { notation: "compact", maximumFractionDigits: 1 }).format(value);
}

function formatDate(text: string): string {
  const date = new Date(text);
  return Number.isNaN(date.getTime()) ? text : date.toLocaleDateString(formatLocale());
}

function modProfiles(state: AppState): Profile[] {
  return customProfiles(state).filter((profile) => isModCapable(profile));
}

function firstTarget(state: AppState): string | null {
  const capable = modProfiles(state);
  return (capable.find((profile) => profile.id === state.selected_profile) ?? capable[0])?.id ?? null;
}

function Logo({ row, big = false }: { row: CurseForgeProject; big?: boolean }) {
  const logo = row.logo?.thumbnailUrl;
  const className = big ? "cf-logo big" : "cf-logo";
  if (logo) return <ProxiedImage src={logo} className={className} silent />;
  return <span class={`${className} cf-initials`}>{row.name.slice(0, 2)}</span>;
}

// The CurseForge half of Discover: its own search, detail page and install dialogs.
export function CurseForgeBrowser({ s, onState, notice, goSettings }: CurseForgeProps) {
  const [keySource, setKeySource] = useState<CurseForgeKeySource | null>(null);
  const [kind, setKind] = useState<ContentKindKey>("mod");
  const [query, setQuery] = useState("");
  const [sort, setSort] = useState("popularity");
  const [gameVersion, setGameVersion] = useState("");
  const [category, setCategory] = useState<number | null>(null);
  const [categoryList, setCategoryList] = useState<CurseForgeCategory[]>([]);
  const [index, setIndex] = useState(0);
  const [rows, setRows] = useState<CurseForgeProject[]>([]);
  const [total, setTotal] = useState(0);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  // The native text of a search that CurseForge refused for its key.
  const [serviceRefusal, setServiceRefusal] = useState<string | null>(null);
  const [detail, setDetail] = useState<{ row: CurseForgeProject; description: string } | null>(null);
  const [tab, setTab] = useState<Tab>("Açıklama");
  const [files, setFiles] = useState<CfFile[] | null>(null);
  const [filesLoading, setFilesLoading] = useState(false);
  const [managedIds, setManagedIds] = useState<string[]>([]);
  const [managedReads, setManagedReads] = useState(0);
  const [target, setTarget] = useState<string | null>(() => firstTarget(s));
  const [installing, setInstalling] = useState<CurseForgeProject | null>(null);
  const [contentRow, setContentRow] = useState<CurseForgeProject | null>(null);
  const [picture, setPicture] = useState<Picture | null>(null);
  const [pendingLink, setPendingLink] = useState<string | null>(null);
  const usable = keySource === "user" || keySource === "bundled";

  useEffect(() => {
    invoke("curseforge_key_status").then(
      (answer) => setKeySource(answer),
      () => setKeySource("missing"),
    );
  }, []);

  useEffect(() => {
    if (!usable) return;
    let current = true;
    invoke("curseforge_categories", { kind }).then(
      (answer) => {
        if (!current) return;
        const names = new Intl.Collator(formatLocale());
        setCategoryList((Array.isArray(answer.data) ? answer.data : []).filter((entry) => !entry.isClass).sort((a, b) => names.compare(a.name, b.name)));
      },
      () => current && setCategoryList([]),
    );
    return () => {
      current = false;
    };
  }, [kind, keySource]);

  const targetRef = useRef(target);
  targetRef.current = target;
  useEffect(() => {
    if (!target) return setManagedIds([]);
    const asked = target;
    invoke("mods_list", { id: asked }).then(
      (list) => targetRef.current === asked && setManagedIds(list.managed.map((entry) => entry.project_id)),
      () => targetRef.current === asked && setManagedIds([]),
    );
  }, [target, managedReads]);

  const targetProfile = modProfiles(s).find((profile) => profile.id === target) ?? null;
  useDebounced(
    (current) => {
      if (!usable) return;
      setLoading(true);
      const search = {
        kind,
        query,
        sort,
        category,
        game_version: gameVersion || null,
        fabric: kind === "mod",
        loader: kind === "mod" ? (targetProfile?.loader ?? null) : null,
        index,
        page_size: CURSEFORGE_PAGE,
      };
      invoke("curseforge_search", { search })
        .then(
          (answer) => {
            if (!current()) return;
            setRows(Array.isArray(answer.data) ? answer.data : []);
            setTotal(curseForgeTotal(answer.pagination?.totalCount));
            setError(null);
            setServiceRefusal(null);
          },
          (failure: unknown) => {
            if (!current()) return;
            const text = errorText(failure);
            setError(translateNative(text));
            setServiceRefusal(isKeyRefusal(text) ? text : null);
          },
        )
        .finally(() => current() && setLoading(false));
    },
    SEARCH_PAUSE_MS,
    [kind, query, sort, gameVersion, category, index, keySource, target],
  );

  const openDetail = (row: CurseForgeProject) => {
    setDetail({ row, description: "" });
    setTab("Açıklama");
    setFiles(null);
    invoke("curseforge_project", { project: row.id }).then(
      (answer) =>
        setDetail((shown) =>
          shown?.row.id === row.id ? { row: answer.project ?? row, description: typeof answer.description === "string" ? answer.description : "" } : shown,
        ),
      (failure: unknown) => notice(commandError(failure)),
    );
  };

  const showTab = (next: Tab) => {
    setTab(next);
    if (next !== "Dosyalar" || files !== null || filesLoading || !detail || !target) return;
    setFilesLoading(true);
    const shownId = detail.row.id;
    invoke("curseforge_files", { profile: target, project: shownId, kind })
      .then(
        (answer) => setFiles(answer),
        (failure: unknown) => notice(commandError(failure)),
      )
      .finally(() => setFilesLoading(false));
  };

  if (keySource === null) return <p class="lbl cf-page">{translate("CurseForge bağlanıyor…")}</p>;
  // A key CurseForge refused, when it was entered in Settings or when a request with the stored
  // key was answered so, is a key problem to fix in Settings.
  const refusedKey = keySource === "missing" ? keyRefusal() : serviceRefusal;
  if (refusedKey !== null) {
    return (
      <section class="cf-page cf-key-missing cf-key-refused">
        <SourceMark source="curseforge" size={48} />
        <h3>{translate("CurseForge anahtarı kabul edilmedi")}</h3>
        <p class="lbl" role="alert">
          {translateNative(refusedKey)}
        </p>
        <p class="lbl">{translate("Ayarlar › Gelişmiş › CurseForge API anahtarı bölümünden geçerli bir anahtar gir ya da Modrinth sekmesini kullan.")}</p>
        <button type="button" class="btn primary cf-key-settings" onClick={() => goSettings("curseforge")}>
          {translate("Anahtarı Ayarlar'da gir")}
        </button>
      </section>
    );
  }
  if (keySource === "missing") {
    return (
      <section class="cf-page cf-key-missing">
        <SourceMark source="curseforge" size={48} />
        <h3>{translate("CurseForge bu sürümde kullanılamıyor")}</h3>
        <p class="lbl">{translate("CurseForge için bir API anahtarı gerekir. Kendi anahtarını Ayarlar › Gelişmiş › CurseForge API anahtarı bölümünden girebilir ya da Modrinth sekmesini kullanabilirsin.")}</p>
        <button type="button" class="btn primary cf-key-settings" onClick={() => goSettings("curseforge")}>
          {translate("Anahtarı Ayarlar'da gir")}
        </button>
      </section>
    );
  }

  const installButton = (row: CurseForgeProject) => {
    if (kind === "modpack") {
      return (
        <button type="button" class="btn" disabled title={translate("Mod paketi kurulumu bir sonraki aşamada gelecek.")}>
          {translate("Yakında")}
        </button>
      );
    }
    const installedPack =
      kind !== "mod" && target !== null && packInstalled({ source: "curseforge", profile: target, kind, project: String(row.id) });
    if ((kind === "mod" && managedIds.includes(`cf-${row.id}`)) || installedPack) {
      return (
        <button type="button" class="btn" disabled>
          {translate("Kurulu ✓")}
        </button>
      );
    }
    return (
      <button
        type="button"
        class="btn primary cf-install"
        disabled={s.busy || s.running}
        onClick={(event) => {
          event.stopPropagation();
          if (kind === "mod") setInstalling(row);
          else setContentRow(row);
        }}
      >
        <Icon name="plus" /> {translate("Kur")}
      </button>
    );
  };

  const position = curseForgePager(index, total);
  const dialogs = (
    <>
      {installing && (
        <CurseForgeInstallDialog
          s={s}
          row={installing}
          target={target}
          setTarget={setTarget}
          profiles={modProfiles(s)}
          onState={onState}
          close={() => {
            setInstalling(null);
            setManagedReads((reads) => reads + 1);
          }}
          notice={notice}
        />
      )}
      {contentRow && kind !== "mod" && kind !== "modpack" && (
        <ContentInstallDialog
          s={s}
          kind={kind}
          hit={{ project_id: String(contentRow.id), title: contentRow.name }}
          source="curseforge"
          close={() => setContentRow(null)}
          notice={notice}
        />
      )}
      {pendingLink && <ExternalLinkDialog link={pendingLink} notice={notice} close={() => setPendingLink(null)} technical />}
      {picture && <PictureViewer picture={picture} close={() => setPicture(null)} />}
    </>
  );

  if (detail) {
    const { row } = detail;
    return (
      <section class="cf-page cf-detail">
        <button type="button" class="btn mod-back" onClick={() => setDetail(null)}>
          ← {translate("Listeye dön")}
        </button>
        <div class="cf-detail-head glass">
          <Logo row={row} big />
          <div>
            <h2>{row.name}</h2>
            <p class="lbl">
              {translate("yazar:")} {row.authors?.[0]?.name ?? "—"} · ↓ {compactNumber(row.downloadCount)} · {formatDate(row.dateModified)}
            </p>
          </div>
          {installButton(row)}
        </div>
        <div class="cf-tabs" role="tablist">
          {TABS.map((name) => (
            <button key={name} type="button" role="tab" class={tab === name ? "btn on" : "btn"} aria-selected={tab === name} onClick={() => showTab(name)}>
              {translate(name)}
            </button>
          ))}
        </div>
        {tab === "Açıklama" && <LazyModContent text={detail.description || row.summary} open={setPendingLink} enlarge={(src, alt) => setPicture({ src, alt })} />}
        {tab === "Galeri" &&
          ((row.screenshots ?? []).length === 0 ? (
            <p class="lbl">{translate("Galeri görseli yok.")}</p>
          ) : (
            <div class="mod-gallery">
              {(row.screenshots ?? []).map((shot) => (
                <button key={shot.url} type="button" class="cf-shot" onClick={() => setPicture({ src: shot.url, alt: shot.title ?? "" })}>
                  <ProxiedImage src={shot.url} alt={shot.title ?? ""} silent />
                </button>
              ))}
            </div>
          ))}
        {tab === "Dosyalar" && (
          <div class="cf-files">
            {!target ? (
              <p class="lbl">{translate("Önce bir sürüm veya profil oluştur.")}</p>
            ) : filesLoading ? (
              <p class="lbl">{translate("Uyumlu sürümler yükleniyor…")}</p>
            ) : files !== null && files.length === 0 ? (
              <p class="lbl">{translate("Bu profil için uyumlu sürüm bulunamadı.")}</p>
            ) : (
              (files ?? []).map((file) => (
                <div key={file.id} class="cf-file">
                  <span class="cf-release" data-release={file.releaseType}>
                    {file.releaseType === 1 ? "R" : file.releaseType === 2 ? "B" : "A"}
                  </span>
                  <span>{file.displayName}</span>
                  <span class="lbl">{formatDate(file.fileDate)}</span>
                  <span class="lbl">{formatMegabytes(file.fileLength, 0, 1)}</span>
                </div>
              ))
            )}
          </div>
        )}
        {dialogs}
      </section>
    );
  }

  return (
    <section class="cf-page">
      <div class="cf-classes" role="tablist">
        {CONTENT_KINDS.map((entry) => (
          <button
            key={entry.key}
            type="button"
            role="tab"
            class={entry.key === kind ? "btn on" : "btn"}
            aria-selected={entry.key === kind}
            onClick={() => {
              setKind(entry.key);
              setCategory(null);
              setIndex(0);
              setDetail(null);
            }}
          >
            {translate(entry.label)}
          </button>
        ))}
      </div>
      <div class="cf-layout">
        <aside class="cf-sidebar glass">
          <h4>{translate("Kategoriler")}</h4>
          <button type="button" class={category === null ? "btn on" : "btn"} onClick={() => (setCategory(null), setIndex(0))}>
            {translate("Tümü")}
          </button>
          {categoryList.map((entry) => (
            <button key={entry.id} type="button" class={category === entry.id ? "btn on" : "btn"} onClick={() => (setCategory(entry.id), setIndex(0))}>
              {categoryText(entry.name)}
            </button>
          ))}
        </aside>
        <div class="cf-results">
          <div class="cf-toolbar">
            <input
              type="search"
              value={query}
              placeholder={translate("CurseForge'da ara…")}
              aria-label={translate("CurseForge'da ara…")}
              onInput={(event) => (setQuery(event.currentTarget.value), setIndex(0))}
            />
            <Select value={sort} aria-label={translate("Sırala")} onChange={(event) => (setSort(event.target.value), setIndex(0))}>
              {CURSEFORGE_SORTS.map((choice) => (
                <option key={choice.value} value={choice.value}>
                  {translate(choice.label)}
                </option>
              ))}
            </Select>
            <Select value={gameVersion} aria-label={translate("Oyun sürümü")} onChange={(event) => (setGameVersion(event.target.value), setIndex(0))}>
              <option value="">{translate("Tüm sürümler")}</option>
              {releaseVersions(s)
                .slice(0, 40)
                .map((version) => (
                  <option key={version} value={version}>
                    {version}
                  </option>
                ))}
            </Select>
            {kind === "mod" && (
              <Select value={target ?? ""} aria-label={translate("Hedef profil")} onChange={(event) => setTarget(event.target.value || null)}>
                <option value="" disabled>
                  {translate("Modlu profil seç")}
                </option>
                {profileOptions(modProfiles(s))}
              </Select>
            )}
          </div>
          {error && (
            <p class="mod-warning" role="alert">
              {error}
            </p>
          )}
          <div class="cf-list">
            {loading && rows.length === 0 && <div class="cf-row skeleton" />}
            {!loading && rows.length === 0 && !error && <p class="mod-empty">{translate("Bu filtrelerle sonuç bulunamadı.")}</p>}
            {rows.map((row) => (
              <div key={row.id} class="cf-row glass" role="button" tabIndex={0} onClick={() => openDetail(row)} onKeyDown={(event) => event.key === "Enter" && openDetail(row)}>
                <Logo row={row} />
                <div class="cf-row-text">
                  <strong>{row.name}</strong>
                  <span class="lbl">
                    {translate("yazar:")} {row.authors?.[0]?.name ?? "—"}
                  </span>
                  <p>{row.summary}</p>
                  <span class="lbl">
                    ↓ {compactNumber(row.downloadCount)} ⟳ {formatDate(row.dateModified)}{" "}
                    {(row.categories ?? [])
                      .slice(0, 3)
                      .map((entry) => categoryText(entry.name))
                      .join(" · ")}
                  </span>
                </div>
                {installButton(row)}
              </div>
            ))}
          </div>
          {total > CURSEFORGE_PAGE && (
            <nav class="cf-pages">
              <button type="button" class="btn" disabled={position.previous === null} onClick={() => position.previous !== null && setIndex(position.previous)}>
                {translate("Önceki")}
              </button>
              <span class="lbl">
                {position.page} · {translate("{count} sonuç", { count: formatNumber(total) })}
              </span>
              <button type="button" class="btn" disabled={position.next === null} onClick={() => position.next !== null && setIndex(position.next)}>
                {translate("Sonraki")}
              </button>
            </nav>
          )}
        </div>
      </div>
      {dialogs}
    </section>
  );
}
