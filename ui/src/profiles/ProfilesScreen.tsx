import { useEffect, useRef, useState } from "preact/hooks";

import { errorText, invoke } from "../bridge";
import { Modal } from "../controls/Modal";
import { loaderLabel } from "../home/game";
import type { ShellPage } from "../shell/page_types";
import type { Profile } from "../shell/types";
import { translateNative } from "../texts/native_texts";
import { markText, translate } from "../texts/translate";
import { checkProfileName, copyName, profileImageSource } from "./profile_rules";

type ProfileStatus = "installed" | "update_available" | "not_installed";
type DialogAction = "copy" | "rename" | "remove";

const DIALOG_TITLES = {
  copy: markText("Profili kopyala"),
  rename: markText("Profili yeniden adlandır"),
  remove: markText("Profili listeden kaldır"),
};

function ProfileDialog({
  profile,
  action,
  run,
  disabled,
  onClose,
}: {
  profile: Profile;
  action: DialogAction;
  run: ShellPage["run"];
  disabled: boolean;
  onClose: () => void;
}) {
  const [name, setName] = useState(() => (action === "copy" ? copyName(profile.name, translate(" kopyası")) : profile.name));
  const [error, setError] = useState("");
  const [working, setWorking] = useState(false);
  const submit = async (event: Event) => {
    event.preventDefault();
    if (disabled || working) return;
    if (action !== "remove") {
      const refusal = checkProfileName(name);
      if (refusal) return setError(translate(refusal));
    }
    setWorking(true);
    const reply =
      action === "remove"
        ? await run("remove_profile", { id: profile.id })
        : await run(action === "copy" ? "copy_profile" : "rename_profile", { id: profile.id, name });
    setWorking(false);
    if (reply) onClose();
    else setError(translate("İşlem tamamlanamadı. Durum çubuğunu kontrol edin."));
  };
  return (
    <Modal title={translate(DIALOG_TITLES[action])} locked={working} onClose={onClose}>
      <form noValidate onSubmit={submit} class="profile-dialog">
        {action === "remove" ? (
          <p>{translate("{name} yalnızca listeden kaldırılacak. Dünyalar silinmez; profil dosyaları diskte kalır.", { name: profile.name })}</p>
        ) : (
          <label>
            <span class="lbl">{translate("Profil adı")}</span>
            <input
              type="text"
              autoFocus
              value={name}
              disabled={working}
              onInput={(event) => {
                setName(event.currentTarget.value);
                setError("");
              }}
            />
          </label>
        )}
        {action === "copy" && <p class="lbl">{translate("Ayarlar, modlar ve dünyalar ayrı bir klasöre kopyalanır. Kaynak profil değiştirilmez.")}</p>}
        {error && (
          <p class="lbl setting-warning" role="alert">
            {error}
          </p>
        )}
        <div class="actions">
          <button type="button" class="btn" disabled={working} onClick={onClose}>
            {translate("Vazgeç")}
          </button>
          <button type="submit" class="btn v-add">
            {action === "remove" ? translate("Listeden kaldır") : action === "copy" ? translate("Kopyala") : translate("Kaydet")}
          </button>
        </div>
      </form>
    </Modal>
  );
}

const STATUS_BADGES: Record<ProfileStatus, string> = {
  installed: markText("Kurulu"),
  update_available: markText("Güncelleme var"),
  not_installed: markText("İndirilmedi"),
};

// The player's own profiles as cards, with play, select and the profile's menu.
export function ProfilesScreen({ s, run, go, create }: Pick<ShellPage, "s" | "run" | "go" | "create">) {
  const [statuses, setStatuses] = useState<Record<string, ProfileStatus>>({});
  const [statusError, setStatusError] = useState("");
  const [dialog, setDialog] = useState<{ profile: Profile; action: DialogAction } | null>(null);
  const request = useRef(0);
  const profiles = s.profiles.filter((profile) => profile.kind !== "Quick");
  const statusKey = JSON.stringify([
    profiles.map((profile) => [profile.id, profile.version, profile.loader, profile.loader_version ?? null]),
    s.versions.map((version) => [version.id, version.sha1]),
    s.busy,
  ]);
  useEffect(() => {
    const number = ++request.current;
    invoke("profile_statuses").then(
      (map) => number === request.current && (setStatuses(map), setStatusError("")),
      (failure: unknown) => number === request.current && setStatusError(errorText(failure)),
    );
    return () => void (request.current += 1);
  }, [statusKey]);

  const disabled = s.busy || s.running || s.load_failed;
  const selected = profiles.find((profile) => profile.id === s.selected_profile);
  const play = async (profile: Profile) => {
    if (s.selected_account) {
      if (await run("profile_action", { id: profile.id, operation: "play" })) go("home");
    } else if (await run("select_profile", { id: profile.id })) {
      go("account");
    }
  };
  const fromMenu = (event: Event, act: () => void) => {
    (event.currentTarget as HTMLElement).closest("details")?.removeAttribute("open");
    act();
  };

  return (
    <div class="profiles-page">
      <div class="actions profiles-toolbar">
        <span>{translate("Sana ait oyun alanları · {count} profil", { count: profiles.length })}</span>
        <button type="button" class="btn v-add" disabled={disabled} onClick={create}>
          {translate("+ Profil oluştur")}
        </button>
      </div>
      {profiles.length === 0 && (
        <div class="glass empty">
          <h2>{translate("Henüz oyun profili yok")}</h2>
          <p class="lbl">{translate("Yeni bir oyun alanı için profil oluşturma sihirbazını kullan.")}</p>
        </div>
      )}
      {statusError && (
        <p class="lbl setting-warning" role="alert">
          {`${translate("Kurulum durumu okunamadı:")} ${translateNative(statusError)}`}
        </p>
      )}
      <div class="pg profiles-grid">
        {profiles.map((profile) => {
          const on = profile.id === s.selected_profile;
          const status = statuses[profile.id] as ProfileStatus | undefined;
          return (
            <article class={on ? "pf profile-card sel" : "pf profile-card"} key={profile.id} data-profile={profile.name}>
              <img class="profile-background" src={profileImageSource(profile.appearance?.background, "background")} loading="lazy" alt="" />
              <img class="profile-icon" src={profileImageSource(profile.appearance?.icon, "icon")} loading="lazy" alt="" />
              <b>{profile.name}</b>
              <small>{`Minecraft ${profile.version}`}</small>
              {profile.appearance?.description && <p class="profile-description">{profile.appearance.description}</p>}
              <div class="profile-badges">
                <span class="bd">{loaderLabel(profile)}</span>
                <span class={status === "installed" ? "bd profile-ready" : "bd m"}>{status ? translate(STATUS_BADGES[status]) : translate("Kontrol ediliyor…")}</span>
              </div>
              <div class="actions">
                <button type="button" class="btn v-add profile-play" disabled={disabled} onClick={() => play(profile)}>
                  {translate("Oyna")}
                </button>
                <button type="button" class="btn profile-select" disabled={disabled || on} onClick={() => run("select_profile", { id: profile.id })}>
                  {on ? translate("SEÇİLİ") : translate("Seç")}
                </button>
                <details class="profile-menu">
                  <summary class="btn" aria-label={profile.name + translate(" profil işlemleri")}>
                    ⋯
                  </summary>
                  <div class="profile-menu-list">
                    <button type="button" class="btn" disabled={disabled} onClick={(event) => fromMenu(event, () => run("install_profile", { id: profile.id }))}>
                      {status === "installed" ? translate("Dosyaları doğrula") : status === "update_available" ? translate("Güncelle") : translate("İndir")}
                    </button>
                    <button type="button" class="btn" disabled={disabled} onClick={(event) => fromMenu(event, () => setDialog({ profile, action: "copy" }))}>
                      {translate("Kopyala")}
                    </button>
                    <button type="button" class="btn" disabled={disabled} onClick={(event) => fromMenu(event, () => setDialog({ profile, action: "rename" }))}>
                      {translate("Yeniden adlandır")}
                    </button>
                    <button type="button" class="btn" disabled={disabled} onClick={(event) => fromMenu(event, () => run("profile_action", { id: profile.id, operation: "folder" }))}>
                      {translate("Klasörü aç")}
                    </button>
                    <button type="button" class="btn" disabled={disabled} onClick={(event) => fromMenu(event, () => run("profile_action", { id: profile.id, operation: "backup" }))}>
                      {translate("Yedekle")}
                    </button>
                    <button type="button" class="btn" disabled={disabled} onClick={(event) => fromMenu(event, () => setDialog({ profile, action: "remove" }))}>
                      {translate("Listeden kaldır")}
                    </button>
                  </div>
                </details>
              </div>
            </article>
          );
        })}
      </div>
      {selected && (
        <div class="glass profile-manage">
          <h2>{`${selected.name} ${translate("· yönetim")}`}</h2>
          <p class="lbl">{translate("Listeden kaldırılan profilin dünyaları ve dosyaları diskte kalır.")}</p>
          <button type="button" class="btn" onClick={() => go("folder")}>
            {translate("Yedekler ve koruma")}
          </button>
        </div>
      )}
      {dialog && <ProfileDialog {...dialog} run={run} disabled={disabled} onClose={() => setDialog(null)} />}
    </div>
  );
}
