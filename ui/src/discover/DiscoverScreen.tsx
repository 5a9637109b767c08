import { useEffect, useRef, useState } from "preact/hooks";

import { invoke, type InstalledModEntry, type ModrinthHit, type ModrinthProjectPage } from "../bridge";
import { useCommandQuery } from "../shell/command_query";
import type { ShellPage } from "../shell/page_types";
import type { AppState } from "../shell/types";
import { translate } from "../texts/translate";
import { ContentInstallDialog } from "./ContentInstallDialog";
import { CurseForgeBrowser } from "./CurseForgeBrowser";
import {
  categoryCountSearch,
  containsTurkish,
  findProfile,
  isModCapable,
  MODRINTH_CATEGORIES,
  modrinthSearch,
  type ContentKindKey,
  type ModrinthFilters,
  type PackKind,
} from "./discover_rules";
import { ExternalLinkDialog, PictureViewer, type Picture } from "./DiscoverDialogs";
import { packInstalled } from "./installed_packs";
import { useDebounced, useSettledValue } from "./job_events";
import { JobPanel, ModInstallWizard, RemovalDialog } from "./ModInstallWizard";
import { commandError, useModJobs } from "./mod_jobs";
import { FilterColumn, KindTabs, ModrinthPager, ResultCards, SearchBar, type InstallAction } from "./ModrinthParts";
import { ProjectPage } from "./ProjectPage";
import { SourceMark } from "./SourceMark";

export interface DiscoverProps {
  s: AppState;
  onState: ShellPage["onState"];
  notice: (text: string, toast?: string) => void;
  goSettings: (row?: string) => void;
}

type Source = "modrinth" | "curseforge";

const SEARCH_PAUSE_MS = 350;
const COUNT_PAUSE_MS = 450;

// A hit as the installed tab shows it, built from the project's own record.
function hitFromDetail(projectId: string, detail: ModrinthProjectPage): ModrinthHit {
  const { project, creators } = detail;
  return {
    project_id: projectId,
    title: project.title,
    description: project.description,
    icon_url: project.icon_url,
    downloads: project.downloads ?? 0,
    follows: project.followers,
    date_modified: project.updated ?? "",
    author: creators.map((creator) => creator.user?.username ?? "").join(", "),
    categories: project.categories ?? [],
    versions: project.game_versions ?? [],
  };
}

export function DiscoverScreen({ s, onState, notice, goSettings }: DiscoverProps) {
  const [source, setSource] = useState<Source>("modrinth");
  const [kind, setKind] = useState<ContentKindKey>("mod");
  const [query, setQuery] = useState("");
  const [sort, setSort] = useState("downloads");
  const [categories, setCategories] = useState<string[]>([]);
  const [environment, setEnvironment] = useState("client");
  const [loaderFilter, setLoaderFilter] = useState(true);
  const [counts, setCounts] = useState<Record<string, number>>({});
  const [target, setTarget] = useState<string | null>(s.selected_profile);
  const [gameVersion, setGameVersion] = useState(() => findProfile(s, s.selected_profile)?.version ?? "");
  const [offset, setOffset] = useState(0);
  const [retry, setRetry] = useState(0);
  const [installedLoading, setInstalledLoading] = useState(false);
  const [installedError, setInstalledError] = useState<string | null>(null);
  const [searchError, setSearchError] = useState<string | null>(null);
  const [openProject, setOpenProject] = useState<ModrinthHit | null>(null);
  const [installedTab, setInstalledTab] = useState(false);
  const [managed, setManaged] = useState<InstalledModEntry[]>([]);
  const [managedReads, setManagedReads] = useState(0);
  const [picture, setPicture] = useState<Picture | null>(null);
  const [pendingLink, setPendingLink] = useState<string | null>(null);
  const [contentHit, setContentHit] = useState<{ kind: PackKind; hit: ModrinthHit } | null>(null);

  const targetProfile = findProfile(s, target);
  // A chosen target also chooses its game version; a profile just made is not in the state this
  // page was drawn with yet, so its version comes with it.
  const chooseTarget = (id: string, version = findProfile(s, id)?.version) => {
    setTarget(id || null);
    if (version) setGameVersion(version);
  };

  const jobs = useModJobs({
    s,
    onState,
    notice,
    target,
    chooseTarget,
    retry,
    modsChanged: () => setManagedReads((reads) => reads + 1),
    subscriptionFailed: setSearchError,
  });

  const filters: ModrinthFilters = { kind, query, sort, categories, environment, loaderFilter, gameVersion, offset, target: targetProfile };

  // The managed mods of the target: read while the core is idle, kept while it is busy.
  const targetRef = useRef(target);
  targetRef.current = target;
  useEffect(() => {
    if (!target || !isModCapable(targetProfile)) return setManaged([]);
    if (s.busy) return;
    const asked = target;
    invoke("mods_list", { id: asked }).then(
      (list) => targetRef.current === asked && setManaged(list.managed),
      () => targetRef.current === asked && setManaged([]),
    );
  }, [target, s.busy, managedReads]);

  // The search goes out at once when the page is drawn and a pause after the last change of a
  // filter; an answer already held for the same search shows at once.
  const askedSearch = useSettledValue(modrinthSearch(filters), SEARCH_PAUSE_MS);
  const searchQuery = useCommandQuery("mods_search", { search: askedSearch }, { enabled: !installedTab });
  const results = Array.isArray(searchQuery.data?.hits) ? searchQuery.data.hits : [];
  const total = typeof searchQuery.data?.total_hits === "number" ? searchQuery.data.total_hits : 0;
  const firstRetry = useRef(retry);
  useEffect(() => {
    if (retry === firstRetry.current) return;
    setSearchError(null);
    if (!installedTab) searchQuery.refetch();
  }, [retry]);

  useDebounced(
    (current) => {
      setCounts({});
      for (const category of MODRINTH_CATEGORIES[kind]) {
        invoke("mods_search", { search: categoryCountSearch(filters, category) }).then(
          (answer) => {
            if (current() && typeof answer.total_hits === "number" && Number.isFinite(answer.total_hits)) {
              setCounts((shown) => ({ ...shown, [category]: answer.total_hits as number }));
            }
          },
          () => undefined,
        );
      }
    },
    COUNT_PAUSE_MS,
    [query, gameVersion, environment, loaderFilter, kind],
  );

  // The installed tab: a card for every managed mod, from the mod's own project record.
  const [installedCards, setInstalledCards] = useState<ModrinthHit[]>([]);
  useEffect(() => {
    if (!installedTab) return;
    let current = true;
    setInstalledLoading(true);
    Promise.all(managed.map((entry) => invoke("mods_project", { project: entry.project_id }).then((detail) => hitFromDetail(entry.project_id, detail))))
      .then(
        (cards) => current && (setInstalledCards(cards), setInstalledError(null)),
        (failure: unknown) => current && setInstalledError(commandError(failure)),
      )
      .finally(() => current && setInstalledLoading(false));
    return () => {
      current = false;
    };
  }, [installedTab, managed, target, retry]);
  const loading = installedTab ? installedLoading : searchQuery.pending;
  // A failed subscription to the job events is shown in place of the results, as a failed search.
  const shownError = searchError ?? (installedTab ? installedError : searchQuery.error !== null ? commandError(searchQuery.error) : null);

  const changeKind = (next: ContentKindKey) => {
    setKind(next);
    setInstalledTab(false);
    setOpenProject(null);
    setCategories([]);
    setOffset(0);
  };
  const refilter = <T,>(set: (value: T) => void) => (value: T) => {
    set(value);
    setOffset(0);
  };

  const installedIds = new Set(managed.map((entry) => entry.project_id));
  const startInstall = (hit: ModrinthHit, version = "") => {
    setOpenProject(hit);
    if (kind === "mod") jobs.open(hit, version);
    else if (kind !== "modpack") setContentHit({ kind, hit });
  };
  const installAction: InstallAction = {
    kind,
    locked: jobs.locked,
    installingProject: jobs.jobRunning && jobs.job?.action === "install" ? (jobs.job.project ?? null) : null,
    installed: (id) =>
      kind === "mod"
        ? installedIds.has(id)
        : kind !== "modpack" && target !== null && packInstalled({ source: "modrinth", profile: target, kind, project: id }),
    install: startInstall,
    remove: (id) => jobs.askRemoval(id),
  };

  const shownResults = installedTab
    ? installedCards.filter(
        (card) =>
          containsTurkish(card.title, query) &&
          (categories.length === 0 || (card.categories ?? []).some((category) => categories.includes(category))),
      )
    : results;

  const chooseSource = (next: Source) => {
    setSource(next);
    if (next === "curseforge") setOpenProject(null);
  };
  const sourceName = source === "modrinth" ? "Modrinth" : "CurseForge";
  const retryAll = () => setRetry((count) => count + 1);

  return (
    <section class="mods-page">
      <div class="mod-sources">
        {(["modrinth", "curseforge"] as const).map((choice) => (
          <button key={choice} type="button" class={source === choice ? "btn on" : "btn"} aria-pressed={source === choice} onClick={() => chooseSource(choice)}>
            <SourceMark source={choice} size={18} />
            {choice === "modrinth" ? "Modrinth" : "CurseForge"}
          </button>
        ))}
        <span class="lbl mod-source-note">{translate("{name} ile resmi bir bağlantımız yoktur.", { name: sourceName })}</span>
      </div>
      {source === "curseforge" ? (
        <CurseForgeBrowser s={s} onState={onState} notice={notice} goSettings={goSettings} />
      ) : openProject && jobs.step === null ? (
        <ProjectPage
          key={openProject.project_id}
          hit={openProject}
          s={s}
          retry={retry}
          retryAll={retryAll}
          targetProfile={targetProfile}
          action={installAction}
          close={() => setOpenProject(null)}
          openLink={setPendingLink}
          enlarge={(src, alt) => setPicture({ src, alt })}
        />
      ) : (
        <>
          <KindTabs
            kind={kind}
            changeKind={changeKind}
            installedTab={installedTab}
            installedCount={managed.length}
            toggleInstalled={(on) => {
              setInstalledTab(on);
              if (on) setOpenProject(null);
            }}
          />
          <div class="mod-layout">
            <FilterColumn
              s={s}
              kind={kind}
              target={target}
              targetProfile={targetProfile}
              chooseTarget={chooseTarget}
              targetLocked={jobs.jobRunning}
              categories={categories}
              setCategories={refilter(setCategories)}
              counts={counts}
              loaderFilter={loaderFilter}
              setLoaderFilter={refilter(setLoaderFilter)}
              environment={environment}
              setEnvironment={refilter(setEnvironment)}
              gameVersion={gameVersion}
              setGameVersion={refilter(setGameVersion)}
            />
            <div class="mod-results">
              <SearchBar
                kind={kind}
                query={query}
                setQuery={refilter(setQuery)}
                sort={sort}
                setSort={refilter(setSort)}
                categories={categories}
                setCategories={refilter(setCategories)}
                loaderFilter={loaderFilter}
                setLoaderFilter={refilter(setLoaderFilter)}
                gameVersion={gameVersion}
                setGameVersion={refilter(setGameVersion)}
                environment={environment}
                setEnvironment={refilter(setEnvironment)}
              />
              <ResultCards
                loading={loading}
                error={shownError}
                retry={retryAll}
                results={shownResults}
                action={installAction}
                view={setOpenProject}
              />
              {!installedTab && <ModrinthPager offset={offset} total={total} loading={loading} setOffset={setOffset} />}
              <JobPanel jobs={jobs} />
            </div>
          </div>
        </>
      )}
      {source === "modrinth" && openProject && jobs.step === null && <JobPanel jobs={jobs} />}
      <ModInstallWizard s={s} jobs={jobs} target={target} chooseTarget={chooseTarget} retryAll={retryAll} />
      <RemovalDialog jobs={jobs} />
      {contentHit && (
        <ContentInstallDialog
          s={s}
          kind={contentHit.kind}
          hit={{ project_id: contentHit.hit.project_id, title: contentHit.hit.title }}
          close={() => setContentHit(null)}
          notice={notice}
        />
      )}
      {pendingLink && <ExternalLinkDialog link={pendingLink} notice={notice} close={() => setPendingLink(null)} />}
      {picture && <PictureViewer picture={picture} close={() => setPicture(null)} />}
    </section>
  );
}
