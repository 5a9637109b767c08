import { useEffect, useRef, useState } from "preact/hooks";

import { errorText } from "../bridge";
import { Modal } from "../controls/Modal";
import { Select } from "../controls/Select";
import { Toggle } from "../controls/Toggle";
import type { ShellPage } from "../shell/page_types";
import type { Loader } from "../shell/types";
import { translateNative } from "../texts/native_texts";
import { markText, translate } from "../texts/translate";
import { LOADERS, shownLoaderVersion, useInstalledVersions, useLoaderVersions } from "../versions/installed";
import { LoaderLogo } from "../versions/LoaderLogo";
import { ImageRefusal, prepareProfileImage } from "./profile_image";
import { checkWizardInformation, checkWizardVersion, DESCRIPTION_LIMIT, profileImageSource, WIZARD_NAME_LIMIT } from "./profile_rules";

const STEP_NAMES = [markText("Bilgi"), markText("Sürüm"), markText("Görsel")];
const SOON_CHOICES = [
  { title: markText("Dosyadan içe aktar"), detail: markText(".mrpack / .zip arşivi") },
  { title: markText("Modrinth modpack’i yükle"), detail: markText("Hazır bir modpack ile başla.") },
  { title: markText("Başka launcher’dan aktar"), detail: markText("Prism, ATLauncher, Modrinth uygulaması, CurseForge") },
];

// Creates a custom profile in three steps: its name and description, its version and loader,
// and its pictures.
export function ProfileWizard({ s, run, onClose }: Pick<ShellPage, "s" | "run"> & { onClose: () => void }) {
  const [step, setStep] = useState(0);
  const [name, setName] = useState("");
  const [description, setDescription] = useState("");
  const [versionId, setVersionId] = useState(() => s.versions.find((version) => version.type === "release")?.id ?? "");
  const [loader, setLoader] = useState<Loader>("Vanilla");
  // The loader version the player picked; until then the loader's own default.
  const [pickedLoaderVersion, setLoaderVersion] = useState<string | null>(null);
  const [error, setError] = useState("");
  const [icon, setIcon] = useState<string | null>(null);
  const [background, setBackground] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  const [preparing, setPreparing] = useState(false);
  const imageRequest = useRef(0);
  // The web view's own file fields, hidden: it labels them in its own language, not the player's.
  const pickers = { icon: useRef<HTMLInputElement>(null), background: useRef<HTMLInputElement>(null) };

  const installedQuery = useInstalledVersions();
  const installed = installedQuery.data ?? [];
  const asksLoader = loader !== "Vanilla" && versionId !== "";
  const loaderQuery = useLoaderVersions(versionId, loader, asksLoader);
  const answer = asksLoader ? (loaderQuery.data ?? null) : null;
  const checking = asksLoader && loaderQuery.pending;
  const loaderVersion = pickedLoaderVersion ?? answer?.default_version ?? "";
  useEffect(() => setLoaderVersion(null), [versionId, loader]);
  useEffect(() => {
    const failure = installedQuery.error ?? (asksLoader ? loaderQuery.error : null);
    if (failure) setError(translateNative(errorText(failure)));
  }, [installedQuery.error, loaderQuery.error]);

  const blocked = creating || preparing || s.busy || s.running || s.load_failed;
  const installedHas = (mc: string, with_?: Loader) => installed.some((entry) => entry.mc === mc && (!with_ || entry.loader === with_));

  const chooseImage = async (file: File | undefined, isIcon: boolean) => {
    if (!file) return;
    const number = ++imageRequest.current;
    setPreparing(true);
    setError("");
    try {
      const url = await prepareProfileImage(file, isIcon);
      if (number === imageRequest.current) (isIcon ? setIcon : setBackground)(url);
    } catch (failure) {
      if (number === imageRequest.current) setError(failure instanceof ImageRefusal ? translate(failure.message) : errorText(failure));
    } finally {
      if (number === imageRequest.current) setPreparing(false);
    }
  };

  const submit = async (event: Event) => {
    event.preventDefault();
    if (blocked) return;
    const refusal =
      step === 1 ? checkWizardInformation(name, description) : step === 2 ? checkWizardVersion(versionId, loader, loaderVersion, checking) : null;
    if (refusal) return setError(translate(refusal));
    setError("");
    if (step < 3) return setStep(step + 1);
    setCreating(true);
    const reply = await run("create_wizard_profile", {
      name: name.trim(),
      versionId,
      loader,
      loaderVersion: loader === "Vanilla" ? null : loaderVersion,
      appearance: { description, icon, background },
    });
    setCreating(false);
    if (reply) onClose();
    else setError(translate("Profil oluşturulamadı. Durum mesajını kontrol edin."));
  };

  // A picture of the profile: its preview, and the page's own button that opens the system's
  // chooser through the hidden file field.
  const imageField = (kind: "icon" | "background") => {
    const value = kind === "icon" ? icon : background;
    const label = kind === "icon" ? translate("Profil simgesi (isteğe bağlı)") : translate("Arka plan (isteğe bağlı)");
    return (
      <div class="wizard-image" role="group" aria-label={label}>
        <span class="lbl">{label}</span>
        <input
          ref={pickers[kind]}
          type="file"
          hidden
          accept="image/png,image/jpeg,image/webp"
          disabled={blocked}
          data-image={kind}
          onChange={(event) => {
            const input = event.currentTarget;
            chooseImage(input.files?.[0], kind === "icon");
            input.value = "";
          }}
        />
        <img
          class={`wizard-preview ${kind}`}
          src={profileImageSource(value, kind)}
          alt={
            value
              ? kind === "icon"
                ? translate("Simge önizlemesi")
                : translate("Arka plan önizlemesi")
              : kind === "icon"
                ? translate("Varsayılan profil simgesi")
                : translate("Varsayılan profil arka planı")
          }
        />
        <div class="wizard-image-actions">
          <button type="button" class="btn wizard-image-choose" disabled={blocked} onClick={() => pickers[kind].current?.click()}>
            {translate("Görsel seç")}
          </button>
          {value ? (
            <button type="button" class="btn" disabled={blocked} onClick={() => (kind === "icon" ? setIcon : setBackground)(null)}>
              {translate("Görseli kaldır")}
            </button>
          ) : (
            <small>{translate("Varsayılan görsel")}</small>
          )}
        </div>
      </div>
    );
  };

  return (
    <Modal title={translate("Profil oluştur")} locked={creating || preparing} onClose={onClose} class="profile-wizard">
      {step === 0 ? (
        <div class="wizard-start">
          <p>{translate("Sana ait yeni bir oyun alanı oluştur.")}</p>
          <button type="button" class="btn wizard-option" data-option="scratch" disabled={blocked} onClick={() => setStep(1)}>
            <b>{translate("Sıfırdan oluştur")}</b>
            <small>{translate("Sürümünü ve yükleyicini kendin seç.")}</small>
            <span aria-hidden="true">→</span>
          </button>
          {SOON_CHOICES.map((choice) => (
            <button type="button" class="btn wizard-option" key={choice.title} disabled>
              <b>{translate(choice.title)}</b>
              <small>{translate(choice.detail)}</small>
              <span class="badge">{translate("Yakında")}</span>
            </button>
          ))}
          {error && (
            <p class="lbl setting-warning" role="alert">
              {error}
            </p>
          )}
        </div>
      ) : (
        <form noValidate onSubmit={submit} class="wizard-form">
          <ol class="wizard-steps">
            {STEP_NAMES.map((stepName, index) => (
              <li key={stepName} class={index + 1 === step ? "active" : undefined} aria-current={index + 1 === step ? "step" : undefined}>
                {`${index + 1}. ${translate(stepName)}`}
              </li>
            ))}
          </ol>
          {error && (
            <p class="lbl setting-warning" role="alert">
              {error}
            </p>
          )}
          {step === 1 && (
            <>
              <label>
                <span class="lbl">{translate("Profil adı *")}</span>
                <input
                  type="text"
                  name="profile-name"
                  autoFocus
                  required
                  maxLength={WIZARD_NAME_LIMIT}
                  value={name}
                  disabled={blocked}
                  onInput={(event) => setName(event.currentTarget.value)}
                />
              </label>
              <label>
                <span class="lbl">
                  {translate("Açıklama")} <small>{`${[...description].length}/300`}</small>
                </span>
                <textarea
                  rows={3}
                  maxLength={DESCRIPTION_LIMIT}
                  value={description}
                  disabled={blocked}
                  onInput={(event) => setDescription(event.currentTarget.value)}
                />
              </label>
              <label class="setting-check">
                <Toggle role="switch" checked disabled />
                <span>{translate("Ayrı klasör")}</span>
              </label>
              <p class="lbl">{translate("Her profilin dünyaları, modları ve ayarları kendi izole klasöründe tutulur.")}</p>
            </>
          )}
          {step === 2 && (
            <>
              <span class="lbl">{translate("Minecraft sürümü")}</span>
              <Select
                id="wizard-version"
                aria-label={translate("Minecraft sürümü")}
                value={versionId}
                disabled={blocked}
                onChange={(event) => {
                  setVersionId(event.target.value);
                  setLoader("Vanilla");
                  setError("");
                }}
              >
                {s.versions.map((version) => (
                  <option key={version.id} value={version.id}>
                    {installedHas(version.id) ? `${version.id} · ${translate("Kurulu")}` : version.id}
                  </option>
                ))}
              </Select>
              <div class="wizard-loaders" role="group" aria-label={translate("Mod yükleyici")}>
                {LOADERS.map((candidate) => (
                  <button
                    type="button"
                    key={candidate}
                    class={candidate === loader ? "btn v-add" : "btn"}
                    aria-pressed={candidate === loader}
                    disabled={blocked}
                    onClick={() => setLoader(candidate)}
                  >
                    <LoaderLogo loader={candidate} size={16} />
                    <span translate={false}>{candidate}</span>
                    {installedHas(versionId, candidate) && <small>{`· ${translate("Kurulu")}`}</small>}
                  </button>
                ))}
              </div>
              <p class="lbl">
                {checking
                  ? translate("Yükleyiciler kontrol ediliyor…")
                  : loader !== "Vanilla" && answer && answer.versions.length === 0
                    ? translate("{name} bu Minecraft sürümünü desteklemiyor.", { name: loader })
                    : ""}
              </p>
              {answer && answer.versions.length > 0 && (
                <>
                  <span class="lbl">{translate("{name} sürümü", { name: loader })}</span>
                  <Select aria-label={translate("{name} sürümü", { name: loader })} value={loaderVersion} disabled={blocked} onChange={(event) => setLoaderVersion(event.target.value)}>
                    {answer.versions.map((candidate) => (
                      <option key={candidate.version} value={candidate.version}>
                        {shownLoaderVersion(candidate.version) + (candidate.stable ? translate(" · Kararlı") : "")}
                      </option>
                    ))}
                  </Select>
                </>
              )}
              <p class="lbl">{translate("Eksik oyun dosyaları ilk oynayışta veya profil menüsündeki İndir ile kurulur.")}</p>
            </>
          )}
          {step === 3 && (
            <>
              <p class="lbl">
                {translate(
                  "Görseller tamamen isteğe bağlıdır. Seçmezsen varsayılan simge ve arka plan kullanılır. PNG / JPEG / WebP, dosya başına en fazla 5 MB. Simge 128×128 olarak hazırlanır.",
                )}
              </p>
              {imageField("icon")}
              {imageField("background")}
              <p class="wizard-summary">
                {`${name.trim()} · Minecraft ${versionId} · ${loader}${loader !== "Vanilla" && loaderVersion ? ` ${shownLoaderVersion(loaderVersion)}` : ""}`}
              </p>
            </>
          )}
          <div class="actions wizard-footer">
            <button
              type="button"
              class="btn"
              disabled={blocked}
              onClick={() => {
                setError("");
                setStep(step - 1);
              }}
            >
              {translate("Geri")}
            </button>
            <button type="submit" class="btn v-add wizard-next" disabled={blocked || (step === 2 && !versionId)}>
              {creating
                ? translate("Oluşturuluyor…")
                : preparing
                  ? translate("Görsel hazırlanıyor…")
                  : step === 3
                    ? translate("Oluştur")
                    : translate("Devam")}
            </button>
          </div>
        </form>
      )}
    </Modal>
  );
}
