import { useEffect, useState } from "preact/hooks";

import { invoke, type ContentVersionEntry } from "../bridge";
import { Modal } from "../controls/Modal";
import { Select } from "../controls/Select";
import type { AppState, Profile } from "../shell/types";
import { markText, translate } from "../texts/translate";
import { curseForgeReleaseKind, findProfile, type PackKind } from "./discover_rules";
import { rememberPackInstall } from "./installed_packs";
import { commandError } from "./mod_jobs";
import { profileOptions } from "./ModrinthParts";

// A version as the dialog lists it: a Modrinth version, or a CurseForge file in its place.
type ShownVersion = Pick<ContentVersionEntry, "id" | "version_number" | "version_type">;

interface ContentInstallProps {
  s: AppState;
  kind: PackKind;
  hit: { project_id: string; title: string };
  close: () => void;
  notice: (text: string) => void;
  source?: "modrinth" | "curseforge";
}

const TARGET_FOLDERS: Record<PackKind, string> = {
  resourcepack: markText("Kaynak paketleri"),
  shader: markText("Shader paketleri"),
  datapack: markText("Dünyanın datapacks klasörü"),
};

function targetProfiles(state: AppState): Profile[] {
  return [...(state.quick_profile ? [state.quick_profile] : []), ...state.profiles.filter((profile) => profile.kind !== "Quick")];
}

// A resource, shader or data pack of either source, installed into one profile (and, for a
// data pack, one of its worlds).
export function ContentInstallDialog({ s, kind, hit, close, notice, source = "modrinth" }: ContentInstallProps) {
  const profiles = targetProfiles(s);
  const [target, setTarget] = useState<string | null>(
    () => (profiles.find((profile) => profile.id === s.selected_profile) ?? profiles[0])?.id ?? null,
  );
  const [versions, setVersions] = useState<ShownVersion[] | null>(null);
  const [version, setVersion] = useState("");
  const [worlds, setWorlds] = useState<string[] | null>(null);
  const [world, setWorld] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [installing, setInstalling] = useState(false);

  useEffect(() => {
    if (!target) return;
    let current = true;
    setVersions(null);
    setVersion("");
    setError(null);
    const listing =
      source === "curseforge"
        ? invoke("curseforge_files", { profile: target, project: Number(hit.project_id), kind }).then((files) =>
            files.map((file) => ({ id: String(file.id), version_number: file.displayName, version_type: curseForgeReleaseKind(file.releaseType) })),
          )
        : invoke("content_versions", { profile: target, kind, project: hit.project_id });
    listing.then(
      (list) => {
        if (!current) return;
        setVersions(list);
        setVersion(list[0]?.id ?? "");
      },
      (failure: unknown) => current && setError(commandError(failure)),
    );
    if (kind === "datapack") {
      setWorlds(null);
      setWorld("");
      invoke("content_worlds", { profile: target }).then(
        (list) => {
          if (!current) return;
          setWorlds(list);
          setWorld(list[0] ?? "");
        },
        () => current && setWorlds([]),
      );
    }
    return () => {
      current = false;
    };
  }, [target]);

  const install = async () => {
    if (!target || !version) return;
    setInstalling(true);
    setError(null);
    const chosenWorld = kind === "datapack" ? world : null;
    try {
      const file =
        source === "curseforge"
          ? await invoke("curseforge_content_install", {
              profile: target,
              kind,
              project: Number(hit.project_id),
              file: Number(version),
              world: chosenWorld,
            })
          : await invoke("content_install", { profile: target, kind, project: hit.project_id, version, world: chosenWorld });
      rememberPackInstall({ source, profile: target, kind, project: hit.project_id });
      notice(translate("{name} kuruldu: {file}", { name: hit.title, file }));
      close();
    } catch (failure) {
      setError(commandError(failure));
    } finally {
      setInstalling(false);
    }
  };

  const targetProfile = findProfile(s, target);
  const noWorld = kind === "datapack" && worlds !== null && worlds.length === 0;
  return (
    <Modal title={translate("{name} kur", { name: hit.title })} locked={installing} onClose={close} class="content-install-dialog">
      <label>
        <span class="lbl">{translate("Hedef profil")}</span>
        <Select value={target ?? ""} disabled={installing} aria-label={translate("Hedef profil")} onChange={(event) => setTarget(event.target.value || null)}>
          {profileOptions(profiles)}
        </Select>
      </label>
      {profiles.length === 0 && <p class="mod-warning">{translate("Önce bir sürüm veya profil oluştur.")}</p>}
      {kind === "datapack" &&
        (noWorld ? (
          <p class="mod-warning">
            {translate("Bu profilde henüz dünya yok. Veri paketleri bir dünyaya kurulur; önce oyunda bir dünya oluştur.")}
          </p>
        ) : (
          <label>
            <span class="lbl">{translate("Dünya")}</span>
            <Select value={world} aria-label={translate("Dünya")} onChange={(event) => setWorld(event.target.value)}>
              {(worlds ?? []).map((name) => (
                <option key={name} value={name}>
                  {name}
                </option>
              ))}
            </Select>
          </label>
        ))}
      <label>
        <span class="lbl">{translate("Sürüm")}</span>
        {versions === null ? (
          <p class="lbl">{translate("Uyumlu sürümler yükleniyor…")}</p>
        ) : versions.length === 0 ? (
          <p class="mod-warning">{translate("Minecraft {version} için uyumlu sürüm yok.", { version: targetProfile?.version ?? "" })}</p>
        ) : (
          <Select value={version} aria-label={translate("Sürüm")} onChange={(event) => setVersion(event.target.value)}>
            {versions.map((entry, index) => (
              <option key={entry.id} value={entry.id}>
                {`${entry.version_number}${index === 0 ? translate(" · Önerilen") : ""}${entry.version_type !== "release" ? ` · ${entry.version_type}` : ""}`}
              </option>
            ))}
          </Select>
        )}
      </label>
      {kind === "shader" && targetProfile && targetProfile.loader !== "Fabric" && (
        <p class="mod-warning">{translate("Shader kullanmak için profilde Iris (Fabric) veya OptiFine gerekir.")}</p>
      )}
      <p class="lbl">{translate("Dosya şuraya kurulacak: {folder}", { folder: translate(TARGET_FOLDERS[kind]) })}</p>
      {error && (
        <p class="mod-warning" role="alert">
          {error}
        </p>
      )}
      <div class="actions">
        <button type="button" class="btn" disabled={installing} onClick={close}>
          {translate("Vazgeç")}
        </button>
        <button
          type="button"
          class="btn primary"
          disabled={installing || !version || !target || (kind === "datapack" && !world)}
          onClick={install}
        >
          {translate(installing ? "Kuruluyor…" : "Kur")}
        </button>
      </div>
    </Modal>
  );
}
