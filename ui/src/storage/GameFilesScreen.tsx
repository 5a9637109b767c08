import { useEffect, useState } from "preact/hooks";

import { errorText, invoke, type ArgumentsOf, type StorageUsage } from "../bridge";
import { formatBytes } from "../controls/units";
import { Icon } from "../controls/Icon";
import type { Run, ShellPage } from "../shell/page_types";
import { useJobEnds } from "../shell/job_follow";
import { translateNative } from "../texts/native_texts";
import { translate } from "../texts/translate";
import { folderSize, isDiskReport, PROFILE_FOLDERS, REPORT_UNREADABLE, share, STORAGE_CATEGORIES } from "./storage_rules";

// How a backup or restore started from the box ended, said in the box: the core's own text, a
// success or its failure.
interface Outcome {
  text: string;
  failed: boolean;
}

// The backup or restore the box started, from the command until the core's job has ended. The
// command's answer names the job; its end, and no other job's, says how it went: the core's last
// text for a success, the failure's text otherwise. A refused command is said at once.
function useBoxJob(run: Run, done: () => void) {
  const [outcome, setOutcome] = useState<Outcome | null>(null);
  const jobs = useJobEnds({
    own: (end) => {
      setOutcome({ text: end.text, failed: end.outcome !== "done" });
      done();
    },
  });
  const start = async (command: "backup_profile" | "restore_profile", args: ArgumentsOf<"backup_profile" | "restore_profile">) => {
    setOutcome(null);
    await jobs.follow(() => run(command, args, (text) => setOutcome({ text, failed: true })));
  };
  return { outcome, start };
}

// The protection of the selected profile. Restoring is offered only when the disk report, once
// read, counts a settings backup of the profile.
function ProfileProtection({ s, run, changed, backups }: Pick<ShellPage, "s" | "run"> & { changed: () => void; backups: number | null }) {
  const [confirming, setConfirming] = useState<string | null>(null);
  const job = useBoxJob(run, changed);
  const profile = s.profiles.find((entry) => entry.id === s.selected_profile) ?? null;
  const blocked = s.busy || s.load_failed || !profile;
  const nothingToRestore = backups === 0;
  return (
    <section class="glass profile-protection">
      <h2>{translate("Profil koruması")}</h2>
      <p class="lbl">{profile ? translate("{name} profilinin ayarları ve yedekleri", { name: profile.name }) : translate("Önce bir oyun profili seç.")}</p>
      <div class="actions">
        <button type="button" class="btn backup-profile" disabled={blocked} onClick={() => job.start("backup_profile", {})}>
          {translate("Ayarları yedekle")}
        </button>
        <button
          type="button"
          class="btn restore-profile"
          disabled={blocked || nothingToRestore}
          onClick={() => profile && setConfirming(profile.id)}
        >
          {translate("Son yedeği geri yükle")}
        </button>
        <button type="button" class="btn" disabled={blocked} onClick={() => run("open_folder", { target: "backups" })}>
          {translate("Yedek klasörü")}
        </button>
      </div>
      {profile && nothingToRestore && <p class="lbl restore-none">{translate("Bu profilin henüz ayar yedeği yok; geri yüklenecek bir şey yok.")}</p>}
      {profile && confirming === profile.id && !nothingToRestore && (
        <div class="restore-confirm">
          <h3>{translate("Son yedek geri yüklensin mi?")}</h3>
          <p class="lbl">{translate("Mevcut ayarlar önce ayrıca yedeklenecek. Dünyalar değişmeyecek.")}</p>
          <div class="actions">
            <button
              type="button"
              class="btn primary confirm-restore"
              disabled={blocked}
              onClick={() => {
                setConfirming(null);
                job.start("restore_profile", { confirmed: true });
              }}
            >
              {translate("Geri yükle")}
            </button>
            <button type="button" class="btn" onClick={() => setConfirming(null)}>
              {translate("Vazgeç")}
            </button>
          </div>
        </div>
      )}
      {job.outcome && (
        <p class={job.outcome.failed ? "lbl setting-warning protection-outcome" : "lbl protection-outcome"} role={job.outcome.failed ? "alert" : "status"}>
          {translateNative(job.outcome.text)}
        </p>
      )}
      <p class="lbl">
        {translate("Oyun öncesi ve sonrası otomatik yedeklenir. Son 10 farklı ayar yedeği saklanır; dünyalar bu yedeklere dahil değildir.")}
      </p>
      <button type="button" class="btn" disabled={s.busy || s.load_failed} onClick={() => run("recover_profiles", {})}>
        {translate("Diskteki profilleri geri getir")}
      </button>
    </section>
  );
}

// How much the data folder holds, by category and by profile, the folders to open, and the
// protection of the selected profile.
export function GameFilesScreen({ s, run }: Pick<ShellPage, "s" | "run">) {
  const [report, setReport] = useState<StorageUsage | null>(null);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState("");
  const [refresh, setRefresh] = useState(0);
  const profileIds = [...s.profiles.map((profile) => profile.id), s.quick_profile?.id ?? ""].join(",");
  useEffect(() => {
    let current = true;
    setLoading(true);
    invoke("storage_usage")
      .then((answer) => {
        if (!current) return;
        if (!isDiskReport(answer)) throw new Error(translate(REPORT_UNREADABLE));
        setReport(answer);
        setError("");
      })
      .catch((failure: unknown) => current && setError(translateNative(errorText(failure))))
      .finally(() => current && setLoading(false));
    return () => void (current = false);
  }, [profileIds, refresh]);

  const selected = s.profiles.find((profile) => profile.id === s.selected_profile) ?? s.quick_profile;
  const selectedUsage = report?.profiles.find((profile) => profile.id === selected?.id);
  const largest = Math.max(1, ...(report?.profiles.map((profile) => profile.bytes) ?? []));
  const foldersOpen = s.selected_profile !== null && !s.busy && !s.load_failed;

  return (
    <div class="game-files">
      <section class="glass storage-overview">
        <span class="lbl">
          <Icon name="database" />
          {translate("Dizin özeti")}
        </span>
        <h2 class="storage-total">
          {report
            ? translate("ZenvarLauncher klasöründe {size} kullanılıyor", { size: formatBytes(report.total) })
            : loading
              ? translate("Disk kullanımı hesaplanıyor…")
              : translate(REPORT_UNREADABLE)}
        </h2>
        <p class="lbl">{translate("Ortak oyun dosyaları tüm profiller arasında paylaşılır; tekrar indirilmez.")}</p>
        <div class="actions">
          <button
            type="button"
            class={loading ? "btn storage-refresh spin" : "btn storage-refresh"}
            title={translate("Yenile")}
            aria-label={translate("Disk kullanımını yenile")}
            disabled={loading}
            onClick={() => setRefresh((count) => count + 1)}
          >
            <Icon name="refresh" />
          </button>
          <button type="button" class="btn" disabled={s.load_failed} onClick={() => run("open_folder", { target: "root" })}>
            {translate("Launcher klasörü")}
          </button>
          <button type="button" class="btn" disabled={s.load_failed} onClick={() => run("open_folder", { target: "shared" })}>
            {translate("Ortak oyun dosyaları")}
          </button>
        </div>
        {error && (
          <p class="lbl setting-warning" role="alert">
            {error}
          </p>
        )}
        {report && (
          <>
            <div class="storage-bar" aria-hidden="true">
              {report.categories
                .filter((category) => category.bytes > 0)
                .map((category, index) => (
                  <span
                    key={category.key}
                    title={STORAGE_CATEGORIES[category.key] ? translate(STORAGE_CATEGORIES[category.key].label) : category.key}
                    style={{
                      "--w": `${share(category.bytes, report.total)}%`,
                      "--color": STORAGE_CATEGORIES[category.key]?.colour,
                      "--i": index,
                    }}
                  />
                ))}
            </div>
            <ul class="storage-legend">
              {report.categories.map((category) => {
                const known = STORAGE_CATEGORIES[category.key];
                return (
                  <li key={category.key} data-category={category.key}>
                    <span class="storage-dot" style={{ background: known?.colour }} />
                    <span>{known ? translate(known.label) : category.key}</span>
                    <b>{formatBytes(category.bytes)}</b>
                  </li>
                );
              })}
            </ul>
          </>
        )}
      </section>
      <div class="storage-columns">
        <section class="glass">
          <h2>
            <Icon name="profiles" />
            {translate("Profil kullanımı")}
          </h2>
          <p class="lbl">{translate("Her profilin diskte kapladığı alan. Dünyalar profil klasöründedir.")}</p>
          {report && report.profiles.length > 0 ? (
            report.profiles.map((profile, index) => {
              const on = profile.id === selected?.id;
              return (
                <button
                  type="button"
                  key={profile.id}
                  class={on ? "storage-profile on" : "storage-profile"}
                  title={translate("Profili seç")}
                  style={{ "--i": index, "--w": `${share(profile.bytes, largest)}%` }}
                  disabled={s.busy || s.load_failed || on}
                  onClick={() => run("select_profile", { id: profile.id })}
                >
                  <b class="cut-text" title={profile.name}>
                    {profile.name}
                  </b>
                  {on && <span class="badge">{translate("SEÇİLİ")}</span>}
                  <span>{formatBytes(profile.bytes)}</span>
                  <span class="storage-profile-bar" />
                </button>
              );
            })
          ) : (
            <p class="empty">{loading ? translate("Hesaplanıyor…") : translate("Henüz profil yok.")}</p>
          )}
        </section>
        <ProfileProtection
          s={s}
          run={run}
          changed={() => setRefresh((count) => count + 1)}
          backups={report && s.selected_profile ? (report.profiles.find((profile) => profile.id === s.selected_profile)?.backups ?? null) : null}
        />
      </div>
      <section class="glass">
        <h2>
          <Icon name="folder" />
          {translate("Seçili profilin klasörleri")}
        </h2>
        <p class="lbl">
          {selected ? translate("{name} · paketleri ve dünyaları bu klasörlere koy.", { name: selected.name }) : translate("Önce bir oyun profili seç.")}
        </p>
        <div class="storage-folders">
          {PROFILE_FOLDERS.map((folder, index) => {
            const size = folderSize(selectedUsage, folder.target);
            return (
              <button
                type="button"
                key={folder.target}
                class="storage-folder"
                data-folder={folder.target}
                style={{ "--i": index }}
                disabled={!foldersOpen}
                onClick={() => run("open_folder", { target: folder.target })}
              >
                <Icon name={folder.icon} />
                <b>{translate(folder.label)}</b>
                <small>{size === null ? translate("Klasörü aç") : formatBytes(size)}</small>
              </button>
            );
          })}
        </div>
      </section>
    </div>
  );
}
