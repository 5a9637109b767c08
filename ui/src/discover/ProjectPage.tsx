import { useEffect, useState } from "preact/hooks";

import { invoke, type ModrinthHit, type ModrinthProjectPage } from "../bridge";
import { LazyModContent } from "../description/LazyModContent";
import { ProxiedImage } from "../description/ProxiedImage";
import type { AppState, Profile } from "../shell/types";
import { markText, translate } from "../texts/translate";
import { categoryText } from "./categories";
import type { ContentKindKey } from "./discover_rules";
import { commandError } from "./mod_jobs";
import { formatNumber, InstallButton, type InstallAction } from "./ModrinthParts";

// The words of the page for each kind of project: what it goes back to, what it loads, and where
// the kind is installed (a modpack is not installed from here).
const KIND_WORDS: Record<ContentKindKey, { back: string; loading: string; target: string | null }> = {
  mod: { back: markText("← Modlara dön"), loading: markText("Mod ayrıntıları yükleniyor…"), target: markText("Modlar şuraya kurulacak:") },
  resourcepack: {
    back: markText("← Kaynak paketlerine dön"),
    loading: markText("Kaynak paketi ayrıntıları yükleniyor…"),
    target: markText("Kaynak paketleri şuraya kurulacak:"),
  },
  shader: {
    back: markText("← Shader paketlerine dön"),
    loading: markText("Shader paketi ayrıntıları yükleniyor…"),
    target: markText("Shader paketleri şuraya kurulacak:"),
  },
  datapack: {
    back: markText("← Veri paketlerine dön"),
    loading: markText("Veri paketi ayrıntıları yükleniyor…"),
    target: markText("Veri paketleri şuraya kurulacak:"),
  },
  modpack: { back: markText("← Mod paketlerine dön"), loading: markText("Mod paketi ayrıntıları yükleniyor…"), target: null },
};

const TABS = [markText("Açıklama"), markText("Galeri"), markText("Değişiklik günlüğü"), markText("Sürümler")] as const;
type Tab = (typeof TABS)[number];

interface ProjectPageProps {
  hit: ModrinthHit;
  s: AppState;
  retry: number;
  retryAll: () => void;
  targetProfile: Profile | null;
  action: InstallAction;
  close: () => void;
  openLink: (link: string) => void;
  enlarge: (src: string, alt: string) => void;
}

// A Modrinth project's own page: its description, pictures, changes and versions.
export function ProjectPage({ hit, retry, retryAll, targetProfile, action, close, openLink, enlarge }: ProjectPageProps) {
  const [detail, setDetail] = useState<ModrinthProjectPage | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [tab, setTab] = useState<Tab>("Açıklama");

  useEffect(() => {
    let current = true;
    setError(null);
    invoke("mods_project", { project: hit.project_id }).then(
      (answer) => current && setDetail(answer),
      (failure: unknown) => current && setError(commandError(failure)),
    );
    return () => {
      current = false;
    };
  }, [hit.project_id, retry]);

  const words = KIND_WORDS[action.kind];
  const back = (
    <button type="button" class="btn mod-back" onClick={close}>
      {translate(words.back)}
    </button>
  );
  if (error) {
    return (
      <section class="mod-detail">
        {back}
        <div class="mod-search-error" role="alert">
          <p>{error}</p>
          <button type="button" class="btn" onClick={retryAll}>
            {translate("Tekrar dene")}
          </button>
        </div>
      </section>
    );
  }
  if (!detail) {
    return (
      <section class="mod-detail">
        {back}
        <p class="lbl">{translate(words.loading)}</p>
      </section>
    );
  }
  const { project, versions, creators } = detail;
  const gallery = project.gallery ?? [];
  const changelog = versions[0]?.changelog;
  return (
    <section class="mod-detail">
      <div class="mod-detail-main glass">
        {back}
        <h2>{project.title}</h2>
        <div class="mod-view-tabs" role="tablist">
          {TABS.map((name) => (
            <button key={name} type="button" role="tab" class={tab === name ? "btn on" : "btn"} aria-selected={tab === name} onClick={() => setTab(name)}>
              {translate(name)}
            </button>
          ))}
        </div>
        {tab === "Açıklama" && <LazyModContent text={project.body || project.description || ""} open={openLink} enlarge={enlarge} />}
        {tab === "Galeri" &&
          (gallery.length === 0 ? (
            <p class="lbl">{translate("Galeri görseli yok.")}</p>
          ) : (
            <div class="mod-gallery">
              {gallery.map((picture) => (
                <figure key={picture.url}>
                  <ProxiedImage src={picture.raw_url || picture.url} alt={picture.title || project.title} silent enlarge={enlarge} />
                  {picture.description && <figcaption>{picture.description}</figcaption>}
                </figure>
              ))}
            </div>
          ))}
        {tab === "Değişiklik günlüğü" &&
          (changelog ? <LazyModContent text={changelog} open={openLink} enlarge={enlarge} /> : <p class="lbl">{translate("Değişiklik günlüğü bulunamadı.")}</p>)}
        {tab === "Sürümler" && (
          <div class="mod-versions">
            {versions.map((version) => (
              <div key={version.id} class="mod-version">
                <strong>{version.version_number}</strong>
                <span class="lbl">
                  {version.version_type} · {version.game_versions.join(", ")} · {version.loaders.join(", ")}
                </span>
                <button type="button" class="btn" disabled={action.locked} onClick={() => action.install(hit, version.id)}>
                  {translate("Kur")}
                </button>
              </div>
            ))}
          </div>
        )}
      </div>
      <aside class="mod-detail-side glass">
        {project.icon_url && <ProxiedImage src={project.icon_url} className="mod-icon big" silent />}
        <h3>{project.title}</h3>
        <p>
          {formatNumber(project.downloads ?? hit.downloads ?? 0)} {translate("indirme")}
        </p>
        {words.target && (
          <p class="lbl mod-install-folder">
            {translate(words.target)} {targetProfile?.name ?? translate("Profil seçilmedi")}
          </p>
        )}
        <InstallButton hit={hit} action={action} />
        <h4>{translate("Desteklenen sürümler / yükleyiciler")}</h4>
        <p class="lbl">{(project.game_versions ?? hit.versions ?? []).join(", ")}</p>
        <p class="lbl">{(project.loaders?.length ? project.loaders : ["fabric"]).join(", ")}</p>
        <h4>{translate("Yaratıcılar")}</h4>
        <ul class="mod-creators">
          {creators.map((creator, index) => (
            <li key={index}>{creator.user?.username || creator.role}</li>
          ))}
        </ul>
        <p class="lbl">{(project.categories ?? []).map(categoryText).join(" · ")}</p>
      </aside>
    </section>
  );
}
