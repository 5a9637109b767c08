import { useEffect, useRef, useState } from "preact/hooks";

import { AccountSelect } from "../accounts/AccountSelect";
import { errorText } from "../bridge";
import { runningPercent } from "../controls/formatPercent";
import { Icon } from "../controls/Icon";
import { Select } from "../controls/Select";
import { formatMemoryMegabytes } from "../controls/units";
import { usePreferences } from "../preferences/context";
import { useJobEnds } from "../shell/job_follow";
import type { ShellPage } from "../shell/page_types";
import { translateNative } from "../texts/native_texts";
import { markText, translate } from "../texts/translate";
import type { InstalledVersion } from "../bridge";
import { readInstalledAgain, useInstalledVersions } from "../versions/installed";
import { currentGame, loaderLabel } from "./game";
import { homeLaunchLabel, launchClick } from "./launch_rules";

type Combination = Pick<InstalledVersion, "mc" | "loader" | "loader_version">;

const sameCombination = (a: Combination, b: Combination) => a.mc === b.mc && a.loader === b.loader && a.loader_version === b.loader_version;
const combinationText = (entry: InstalledVersion) =>
  `Minecraft ${entry.mc} · ${entry.loader}${entry.loader_version ? ` ${entry.loader_version}` : ""}`;

// The launch panel of Home: the game mode, the installed combination or the profile, the
// account, and the launch button with its status and progress.
export function LaunchPanel({ shell }: { shell: ShellPage }) {
  const { s, run, go, progress, homeMode: mode, setHomeMode } = shell;
  const { switchUi } = usePreferences();
  const installedQuery = useInstalledVersions(!s.load_failed);
  const installed = installedQuery.data ?? [];
  const loaded = installedQuery.data !== undefined;
  const loading = installedQuery.pending;
  const error = installedQuery.error ? errorText(installedQuery.error) : "";
  const pending = useRef<Combination | null>(null);
  const picking = useRef(false);
  // A failed automatic choice is not tried again until the player acts.
  const autoFailed = useRef(false);
  const [acted, setActed] = useState(0);
  const playerActs = () => {
    autoFailed.current = false;
    setActed((count) => count + 1);
  };
  const remembered = useRef<{ quick: string | null; profile: string | null }>({ quick: null, profile: null });
  const game = currentGame(s, mode);
  const canAct = !s.busy && !s.running && !s.load_failed;
  if (s.quick_profile) remembered.current.quick = s.quick_profile.id;
  if (s.profiles.some((profile) => profile.id === s.selected_profile)) remembered.current.profile = s.selected_profile;

  // A combination this panel asked to install is chosen when the install's own job has ended and
  // the list read after it holds the combination.
  const shown = useRef(true);
  useEffect(() => () => void (shown.current = false), []);
  const settlePending = () => {
    const wanted = pending.current;
    if (!wanted) return;
    const settle = (list: readonly InstalledVersion[]) => {
      if (!shown.current) return;
      pending.current = null;
      const made = list.find((entry) => sameCombination(entry, wanted));
      if (made?.quick_id) run("select_quick", { id: made.quick_id });
    };
    readInstalledAgain().then(settle, () => settle([]));
  };
  const installs = useJobEnds({ own: settlePending });

  const choose = async (entry: Combination & { quick_id?: string | null }) => {
    if (entry.quick_id) return run("select_quick", { id: entry.quick_id });
    pending.current = { mc: entry.mc, loader: entry.loader, loader_version: entry.loader_version };
    const reply = await installs.follow(() =>
      run("install_version", { mc: entry.mc, loader: entry.loader, loaderVersion: entry.loader_version }),
    );
    if (!reply) pending.current = null;
    // An install that started no job has nothing to wait for.
    else if (reply.job === null) settlePending();
    return reply;
  };

  useEffect(() => {
    if (mode !== "quick" || s.quick_profile || !canAct || !loaded || pending.current || picking.current || autoFailed.current) return;
    const pick = installed.find((entry) => entry.quick_id === remembered.current.quick) ?? installed[0];
    if (!pick) return;
    picking.current = true;
    choose(pick).then((reply) => {
      picking.current = false;
      if (!reply) autoFailed.current = true;
    });
  }, [mode, s.quick_profile, canAct, loaded, installed, acted]);

  const switchMode = (next: "quick" | "profile") => {
    playerActs();
    setHomeMode(next);
    if (next !== "profile") return;
    const kept = s.profiles.find((profile) => profile.id === remembered.current.profile) ?? s.profiles[0];
    if (kept) run("select_profile", { id: kept.id });
  };

  const label = homeLaunchLabel(s, mode, game !== null);
  const onLaunch = () => {
    const action = launchClick(label, mode, game !== null);
    if (action === "launch") run("launch_game", {});
    else go(action);
  };
  const firstRelease = s.versions.find((version) => version.type === "release") ?? s.versions[0];
  const selectedIndex = game
    ? installed.findIndex((entry) =>
        sameCombination(entry, { mc: game.version, loader: game.loader || "Vanilla", loader_version: game.loader_version ?? null }),
      )
    : -1;
  const playClass = s.running ? "play run" : s.busy ? "play busy" : "play";
  const width = s.busy && progress !== null ? runningPercent(progress) : 0;

  return (
    <div class="home-launch">
      <div class="home-mode" role="group" aria-label={translate("Oyun modu")}>
        {(
          [
            ["quick", markText("Hızlı oyun")],
            ["profile", markText("Profil")],
          ] as const
        ).map(([key, text]) => (
          <button
            type="button"
            key={key}
            data-mode={key}
            class={mode === key ? "btn v-loader-selected" : "btn"}
            aria-pressed={mode === key}
            disabled={!canAct}
            onClick={() => switchMode(key)}
          >
            {translate(text)}
          </button>
        ))}
        <button
          type="button"
          class="btn home-zclient"
          title={translate("ZClient'a geç")}
          onClick={(event) => switchUi("zclient", { x: event.clientX, y: event.clientY })}
        >
          ZClient
        </button>
      </div>
      <div class="home-launch-grid">
        <div class="home-game-choice">
          {mode === "quick" ? (
            <>
              <span class="lbl">{translate("KURULU SÜRÜM VE YÜKLEYİCİ")}</span>
              <div class="home-choice-row">
                <Select
                  id="installed-game"
                  aria-label={translate("Kurulu sürüm ve yükleyici")}
                  value={selectedIndex < 0 ? "" : String(selectedIndex)}
                  disabled={!canAct || !loaded}
                  onChange={(event) => {
                    autoFailed.current = false;
                    const entry = installed[Number(event.target.value)];
                    if (entry) choose(entry);
                  }}
                >
                  {selectedIndex < 0 && (
                    <option value="" disabled>
                      {loading ? translate("Kurulumlar kontrol ediliyor…") : translate("Kurulu sürüm seç")}
                    </option>
                  )}
                  {installed.map((entry, index) => (
                    <option key={index} value={String(index)}>
                      {combinationText(entry)}
                    </option>
                  ))}
                </Select>
                <button type="button" class="btn" disabled={!canAct} onClick={() => go("versions")}>
                  {translate("+ Yeni sürüm kur")}
                </button>
              </div>
              {error && (
                <p class="lbl setting-warning" role="alert">
                  {`${translate("Kurulumlar okunamadı:")} ${translateNative(error)}`}
                </p>
              )}
              {loaded && installed.length === 0 && !error && (
                <div class="home-ready">
                  <p>{translate("İlk oyununa hazır mısın? En son kararlı sürümü kur.")}</p>
                  <button
                    type="button"
                    class="btn primary"
                    disabled={!canAct || !firstRelease}
                    onClick={() => {
                      autoFailed.current = false;
                      if (firstRelease) choose({ mc: firstRelease.id, loader: "Vanilla", loader_version: null });
                    }}
                  >
                    {translate("Minecraft {version} kur", { version: firstRelease?.id ?? "" })}
                  </button>
                </div>
              )}
            </>
          ) : (
            <>
              <span class="lbl">{translate("SEÇİLİ PROFİL")}</span>
              <div class="pcard home-profile">
                <b>{game ? game.name : translate("Henüz profil seçilmedi")}</b>
                <small>{game ? `Minecraft ${game.version} · ${loaderLabel(game)}` : translate("Profiller sayfasından bir profil seç.")}</small>
                {game && (
                  <small>
                    {`${formatMemoryMegabytes(s.settings.memory_mb)} RAM · ${
                      s.java_status?.kind === "ready"
                        ? `Java ${s.java_status.major}`
                        : s.settings.java_path
                          ? translate("Özel Java")
                          : translate("Otomatik Java")
                    }`}
                  </small>
                )}
                <button type="button" class="btn" disabled={!canAct} onClick={() => go("profiles")}>
                  {translate("Profili değiştir")}
                </button>
              </div>
            </>
          )}
          <span class="lbl">{translate("OYUN HESABI")}</span>
          <AccountSelect id="home-account" aria-label={translate("Oyun hesabı")} s={s} run={run} go={go} disabled={!canAct} local={translate("Yerel hesap")} />
        </div>
        <div class="home-play">
          <div class="home-play-row">
            <button
              type="button"
              id="play"
              class={playClass}
              disabled={!canAct}
              onClick={onLaunch}
              onPointerMove={(event) => {
                const rect = event.currentTarget.getBoundingClientRect();
                event.currentTarget.style.setProperty("--play-x", `${((event.clientX - rect.left) / rect.width) * 100}%`);
                event.currentTarget.style.setProperty("--play-y", `${((event.clientY - rect.top) / rect.height) * 100}%`);
              }}
            >
              <span class="play-retro" aria-hidden="true">
                <span class="play-pixels" />
                <span class="play-scan" />
                <span class="play-sparks" />
              </span>
              <span class="play-round" aria-hidden="true">
                ▶
              </span>
              <span id="pl">{translate(label)}</span>
              <span class="bar" id="pb" style={{ width: `${width}%` }} />
            </button>
            {/* A way to the Versions page, drawn as the page's own icon: it opens no menu. */}
            <button type="button" class="btn play-versions" aria-label={translate("Sürümleri aç")} title={translate("Sürümler")} onClick={() => go("versions")}>
              <Icon name="versions" />
            </button>
          </div>
          {s.busy && (
            <p class="lbl launch-status" role="status">
              {translateNative(s.status)}
            </p>
          )}
          <p class="lbl home-play-detail">
            {game ? `Minecraft ${game.version} · ${loaderLabel(game)}` : translate("Oynamak için bir oyun seç.")}
          </p>
        </div>
      </div>
    </div>
  );
}
