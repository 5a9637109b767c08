import type { ComponentChildren } from "preact";
import { useEffect, useRef, useState } from "preact/hooks";

import { AmbienceControls } from "../appearance/AmbienceControls";
import { CustomThemeEditor } from "../appearance/CustomThemeEditor";
import { LanguageGrid } from "../appearance/LanguageGrid";
import { SkinGrid } from "../appearance/SkinGrid";
import { StartupUiOptions } from "../appearance/StartupUiOptions";
import { useFieldHint } from "../controls/field_hint";
import { Icon } from "../controls/Icon";
import { Select } from "../controls/Select";
import { Toggle } from "../controls/Toggle";
import { MusicSettings } from "../music/MusicSettings";
import { usePreferences } from "../preferences/context";
import { DEFAULT_PREFERENCES, type Preferences } from "../preferences/preferences";
import type { ShellPage } from "../shell/page_types";
import type { Settings } from "../shell/types";
import { LANGUAGES } from "../texts/languages";
import { translateNative } from "../texts/native_texts";
import { formatLocale, markText, translate } from "../texts/translate";
import { CurseForgeKeySetting } from "./CurseForgeKeySetting";
import { JavaPanel } from "./JavaPanel";
import { MemorySetting } from "./MemorySetting";
import { rowsShown } from "./settings_rules";

const VERSION = "1.0.0";
const BUILT_IN_PRESENCE_ID = "1302957718406629341";

const CATEGORIES = [
  { key: "game", icon: "play", tab: markText("Oyun"), heading: markText("Oyun ayarları") },
  { key: "general", icon: "globe", tab: markText("Genel"), heading: markText("Genel ayarlar") },
  { key: "discord", icon: "discord", tab: "Discord", heading: markText("Discord ayarları") },
  { key: "advanced", icon: "code", tab: markText("Gelişmiş"), heading: markText("Gelişmiş ayarlar") },
  { key: "about", icon: "info", tab: markText("Hakkında"), heading: markText("Hakkında") },
];

// The category of the rows other pages send the player to.
const ROW_CATEGORIES: Record<string, string> = { curseforge: "advanced" };

// Preferences the reset leaves as they are.
const KEPT_BY_RESET = ["language", "discord_language", "discord_override", "ui_mode", "startup_ui"] as const;

interface Row {
  id: string;
  category: string;
  icon: string;
  title: string;
  description: string;
  body: () => ComponentChildren;
}

function SettingSwitch({ label, on, onChange, disabled }: { label: string; on: boolean; onChange: (on: boolean) => void; disabled?: boolean }) {
  return (
    <label class="setting-check">
      <Toggle role="switch" checked={on} disabled={disabled} onChange={(event) => onChange(event.currentTarget.checked)} />
      <span>{translate(label)}</span>
    </label>
  );
}

function JavaPathSetting({ s, run }: Pick<ShellPage, "s" | "run">) {
  const [path, setPath] = useState(s.settings.java_path);
  useEffect(() => setPath(s.settings.java_path), [s.settings.java_path]);
  const { field, hint } = useFieldHint(translate("Boş bırakılırsa uygun Java otomatik seçilir"));
  return (
    <form
      class="setting-inline"
      onSubmit={(event) => {
        event.preventDefault();
        run("save_settings", { settings: { ...s.settings, java_path: path } });
      }}
    >
      <input
        type="text"
        aria-label={translate("Özel Java yolu")}
        {...field}
        value={path}
        onInput={(event) => setPath(event.currentTarget.value)}
      />
      <button type="submit" class="btn" disabled={s.busy || s.load_failed || path === s.settings.java_path}>
        {translate("Kaydet")}
      </button>
      {hint}
    </form>
  );
}

// The launcher's options in five categories, with a search across all of them.
export function SettingsScreen({
  s,
  run,
  go,
  settingsRow,
  javaFailure = null,
}: Pick<ShellPage, "s" | "run" | "go"> & Partial<Pick<ShellPage, "settingsRow" | "javaFailure">>) {
  const { prefs, update, error, switchUi, preview } = usePreferences();
  const [category, setCategory] = useState(() => ROW_CATEGORIES[settingsRow ?? ""] ?? "game");
  const [search, setSearch] = useState("");
  const [confirmReset, setConfirmReset] = useState(false);
  const [presenceOn, setPresenceOn] = useState(s.settings.discord_client_id !== "");
  const content = useRef<HTMLElement>(null);
  // The row another page sent the player to is brought into view once.
  useEffect(() => {
    if (settingsRow) content.current?.querySelector(`[data-setting="${settingsRow}"]`)?.scrollIntoView?.({ block: "center" });
  }, [settingsRow]);
  useEffect(() => setPresenceOn(s.settings.discord_client_id !== ""), [s.settings.discord_client_id]);
  const blocked = s.busy || s.load_failed;
  const save = (patch: Partial<Settings>) => run("save_settings", { settings: { ...s.settings, ...patch } });
  const clientMode = prefs.ui_mode === "zclient";

  const setPresence = (on: boolean) => {
    setPresenceOn(on);
    if (on) {
      save({ discord_client_id: prefs.discord_override ?? BUILT_IN_PRESENCE_ID });
      return;
    }
    if (s.settings.discord_client_id !== "") update({ discord_override: s.settings.discord_client_id });
    save({ discord_client_id: "" });
  };
  const reset = () => {
    const kept = Object.fromEntries(KEPT_BY_RESET.map((key) => [key, prefs[key]])) as Partial<Preferences>;
    update({ ...DEFAULT_PREFERENCES, ...kept });
    setConfirmReset(false);
  };
  const choice = (value: Preferences["launch_behavior"], title: string, description: string, badge?: boolean) => (
    <label class={prefs.launch_behavior === value ? "setting-choice on" : "setting-choice"}>
      <input type="radio" name="launch-behavior" checked={prefs.launch_behavior === value} onChange={() => update({ launch_behavior: value })} />
      <span class="setting-dot" aria-hidden="true" />
      <b>{translate(title)}</b>
      <small>{translate(description)}</small>
      {badge && <span class="badge">{`✦ ${translate("Önerilen")}`}</span>}
    </label>
  );

  const rows: Row[] = [
    { id: "memory", category: "game", icon: "memory", title: markText("Ayrılan bellek"), description: markText("Minecraft'a ne kadar bellek (RAM) ayrılacağını seç."), body: () => <MemorySetting s={s} run={run} /> },
    {
      id: "java",
      category: "game",
      icon: "java",
      title: markText("Java"),
      description: markText("Oyunu çalıştıracak Java kurulumunu yönet veya kendi Java yolunu belirt."),
      body: () => (
        <>
          <JavaPathSetting s={s} run={run} />
          <JavaPanel s={s} run={run} failure={javaFailure} embedded />
        </>
      ),
    },
    {
      id: "launch",
      category: "game",
      icon: "rocket",
      title: markText("Oyun açıldığında launcher"),
      description: markText("Oyun başladıktan sonra launcher penceresinin ne yapacağını seç."),
      body: () => (
        <>
          <div class="setting-choices" role="radiogroup">
            {choice("keep", markText("Açık kalsın"), markText("Launcher arka planda açık kalır."), true)}
            {choice("minimize", markText("Simge durumuna küçült"), markText("Oyun başladığında launcher görev çubuğuna küçülür."))}
          </div>
          {prefs.launch_behavior === "minimize" && (
            <SettingSwitch label={markText("Oyun kapanınca launcher'ı geri getir")} on={prefs.restore_on_exit} onChange={(on) => update({ restore_on_exit: on })} />
          )}
        </>
      ),
    },
    { id: "home", category: "game", icon: "home", title: markText("Oyun başlatılınca ana sayfaya dön"), description: markText("Oyun başladığında launcher ana sayfayı gösterir."), body: () => <SettingSwitch label={markText("Ana sayfaya dön")} on={prefs.home_on_launch} onChange={(on) => update({ home_on_launch: on })} /> },
    {
      id: "protection",
      category: "game",
      icon: "shield",
      title: markText("Profil koruması ve yedekler"),
      description: markText("Oyun ayarların her oyundan önce ve sonra otomatik yedeklenir."),
      body: () => (
        <button type="button" class="btn" onClick={() => go("folder")}>
          {translate("Oyun dosyalarında yönet")}
        </button>
      ),
    },
    {
      id: "interface",
      category: "general",
      icon: "monitor",
      title: markText("Arayüz"),
      description: markText("ZenvarLauncher ile ZClient arasında geçiş yap. Hesapların, ayarların ve işlem geçmişin iki arayüzde de aynıdır."),
      body: () => (
        <button
          type="button"
          class={clientMode ? "btn ui-switch" : "btn ui-switch primary"}
          onClick={(event) => switchUi(clientMode ? "launcher" : "zclient", { x: event.clientX, y: event.clientY })}
        >
          {clientMode ? translate("ZenvarLauncher'a dön") : translate("ZClient'a geç")}
        </button>
      ),
    },
    { id: "startup-ui", category: "general", icon: "monitor", title: markText("Açılış arayüzü"), description: markText("Launcher her açıldığında hangi arayüzle başlayacağını seç."), body: () => <StartupUiOptions /> },
    { id: "language", category: "general", icon: "globe", title: markText("Dil"), description: markText("Launcher'ın görüntüleneceği dili seç."), body: () => <LanguageGrid selected={prefs.language ?? "tr"} onChange={(language) => update({ language })} /> },
    ...(clientMode
      ? []
      : [
          {
            id: "theme",
            category: "general",
            icon: "palette",
            title: markText("Tema"),
            description: markText("Launcher'ın renk temasını seç. Her sekme kendi vurgu rengini korur."),
            body: () => (
              <>
                <SkinGrid class="skin-grid settings-skins" />
                <CustomThemeEditor />
              </>
            ),
          },
        ]),
    { id: "music", category: "general", icon: "music", title: markText("Müzik çalar"), description: markText("Launcher müziklerini ve müzik çaları yönet."), body: () => <MusicSettings /> },
    { id: "ambience", category: "general", icon: "volume", title: markText("Ses ve ambiyans"), description: markText("Launcher açıkken yağmur, rüzgâr, kuş ve ateş sesleri çal."), body: () => <AmbienceControls /> },
    {
      id: "motion",
      category: "general",
      icon: "sparkle",
      title: markText("Animasyonlar ve efektler"),
      description: markText("Animasyonları kapatmak düşük donanımda performansı artırabilir."),
      body: () => (
        <>
          <SettingSwitch label={markText("Animasyonlar")} on={prefs.animations} onChange={(on) => update({ animations: on })} />
          <SettingSwitch label={markText("Arka plan parçacıkları")} on={prefs.particles} onChange={(on) => update({ particles: on })} />
          <SettingSwitch label={markText("Açılış animasyonu")} on={prefs.splash} onChange={(on) => update({ splash: on })} />
          <button type="button" class="btn" onClick={preview}>
            {translate("Açılışı önizle")}
          </button>
        </>
      ),
    },
    ...(clientMode
      ? []
      : [
          {
            id: "sidebar",
            category: "general",
            icon: "list",
            title: markText("Kompakt menü"),
            description: markText("Sol menüyü yalnızca simgeler gösterecek şekilde daralt."),
            body: () => <SettingSwitch label={markText("Menüyü daralt")} on={prefs.collapsed} onChange={(on) => update({ collapsed: on })} />,
          },
        ]),
    {
      id: "reset",
      category: "general",
      icon: "reset",
      title: markText("Launcher tercihlerini sıfırla"),
      description: markText("Tema, animasyon ve pencere tercihlerini varsayılana döndürür. Dil, oyun ayarları ve profiller değişmez."),
      body: () =>
        confirmReset ? (
          <div class="actions">
            <button type="button" class="btn primary" onClick={reset}>
              {translate("Sıfırlamayı onayla")}
            </button>
            <button type="button" class="btn" onClick={() => setConfirmReset(false)}>
              {translate("Vazgeç")}
            </button>
          </div>
        ) : (
          <button type="button" class="btn" onClick={() => setConfirmReset(true)}>
            <Icon name="reset" />
            {translate("Tümünü sıfırla")}
          </button>
        ),
    },
    {
      id: "rpc",
      category: "discord",
      icon: "discord",
      title: markText("Discord Rich Presence"),
      description: markText("Launcher etkinliğini Discord profilinde göster."),
      body: () => <SettingSwitch label={markText("Etkinliği Discord'da göster")} on={presenceOn} disabled={blocked} onChange={setPresence} />,
    },
    {
      id: "rpc-language",
      category: "discord",
      icon: "globe",
      title: markText("Rich Presence dili"),
      description: markText("Discord'da görünen etkinlik metninin dili. Varsayılan İngilizcedir."),
      body: () => (
        <Select
          class="setting-select"
          aria-label={translate("Rich Presence dili")}
          value={prefs.discord_language}
          disabled={!presenceOn}
          onChange={(event) => update({ discord_language: event.target.value as Preferences["discord_language"] })}
        >
          {LANGUAGES.map((language) => (
            <option key={language.code} value={language.code}>{`${language.name} · ${language.english}`}</option>
          ))}
        </Select>
      ),
    },
    {
      id: "data",
      category: "advanced",
      icon: "folder",
      title: markText("Launcher veri klasörü"),
      description: markText("Ayarların, profillerin ve ortak oyun dosyalarının bulunduğu klasör."),
      body: () => (
        <div class="actions">
          <button type="button" class="btn" disabled={s.load_failed} onClick={() => run("open_folder", { target: "root" })}>
            <Icon name="folder" />
            {translate("Klasörü aç")}
          </button>
          <button type="button" class="btn" onClick={() => go("folder")}>
            <Icon name="database" />
            {translate("Disk kullanımını gör")}
          </button>
        </div>
      ),
    },
    {
      id: "curseforge",
      category: "advanced",
      icon: "code",
      title: markText("CurseForge API anahtarı"),
      description: markText("CurseForge içeriklerine kendi anahtarınla eriş. Anahtar sistemin kimlik deposunda saklanır ve bir daha gösterilmez."),
      body: () => <CurseForgeKeySetting />,
    },
    {
      id: "about",
      category: "about",
      icon: "info",
      title: "ZenvarLauncher",
      description: markText("Sürüm {version}"),
      body: () => (
        <div class="settings-about">
          <span class="brand-wordmark" translate={false}>
            Zenvar<span>Launcher</span>
          </span>
          <p>{translate("Minecraft Java Edition için güvenilir, ücretsiz ve modern launcher.")}</p>
          <p>{translate("Resmi bir Minecraft ürünü değildir; Mojang veya Microsoft tarafından onaylanmamıştır ve onlarla bağlantılı değildir.")}</p>
          <p>{translate("Modrinth, CurseForge, Fabric, Quilt, NeoForge, Forge ve OptiFine ile resmi bir bağlantımız yoktur. Adlar ve logolar sahiplerine aittir.")}</p>
        </div>
      ),
    },
  ];
  const shownText = (text: string) => translate(text, { version: VERSION });
  const shown = rowsShown(rows, category, search, shownText, formatLocale());
  const searching = search.trim() !== "";
  const heading = searching ? translate("Arama sonuçları") : translate(CATEGORIES.find((entry) => entry.key === category)!.heading);

  return (
    <div class="settings-shell">
      <aside class="settings-nav">
        <input
          type="search"
          class="settings-search"
          placeholder={translate("Ayarlarda ara…")}
          aria-label={translate("Ayarlarda ara…")}
          value={search}
          onInput={(event) => setSearch(event.currentTarget.value)}
        />
        {CATEGORIES.map((entry) => {
          const on = entry.key === category && !searching;
          return (
            <button
              type="button"
              key={entry.key}
              data-category={entry.key}
              class={on ? "settings-tab on" : "settings-tab"}
              aria-current={on ? "page" : undefined}
              onClick={() => {
                setSearch("");
                setCategory(entry.key);
                content.current?.scrollTo?.(0, 0);
              }}
            >
              <Icon name={entry.icon} />
              {translate(entry.tab)}
            </button>
          );
        })}
        <div class="side-spacer" />
        <p class="lbl settings-footer">
          {`ZenvarLauncher ${VERSION}`}
          <br />
          {translate("Mojang veya Microsoft ile bağlantılı değildir.")}
        </p>
      </aside>
      <section class="settings-content" ref={content}>
        <h2>{heading}</h2>
        {error && (
          <p class="lbl setting-warning" role="alert">
            {translateNative(error)}
          </p>
        )}
        {shown.map((row, index) => (
          <section
            class={row.id === settingsRow ? "setting-row wanted" : "setting-row"}
            key={row.id}
            data-setting={row.id}
            style={{ "--i": index }}
          >
            <h3>
              <Icon name={row.icon} />
              {row.id === "about" ? row.title : shownText(row.title)}
            </h3>
            <p class="lbl">{shownText(row.description)}</p>
            <div class="setting-body">{row.body()}</div>
          </section>
        ))}
        {shown.length === 0 && <p class="empty">{translate("Aramanla eşleşen ayar bulunamadı.")}</p>}
      </section>
    </div>
  );
}
