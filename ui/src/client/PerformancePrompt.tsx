import { useEffect, useState } from "preact/hooks";

import { errorText, invoke } from "../bridge";
import { Modal } from "../controls/Modal";
import { Toggle } from "../controls/Toggle";
import { translateNative } from "../texts/native_texts";
import { translate } from "../texts/translate";
import { readEditions } from "./editions";
import {
  declinedListHandled,
  markDeclinedListHandled,
  registerPerformanceAsker,
  type PerformanceQuestion,
} from "./performance_choice";

// The open-source mods the question is about, each with its project page.
const PERFORMANCE_MODS = [
  { name: "Sodium", path: "/mod/sodium" },
  { name: "Lithium", path: "/mod/lithium" },
  { name: "FerriteCore", path: "/mod/ferrite-core" },
  { name: "ImmediatelyFast", path: "/mod/immediatelyfast" },
  { name: "Krypton", path: "/mod/krypton" },
  { name: "BadOptimizations", path: "/mod/badoptimizations" },
];

function ModLinks() {
  return (
    <div class="zc-links">
      {PERFORMANCE_MODS.map((mod) => (
        <button
          key={mod.name}
          type="button"
          class="zc-link"
          translate={false}
          onClick={() => invoke("open_external", { url: `https://modrinth.com${mod.path}` }).catch(() => undefined)}
        >
          {mod.name}
        </button>
      ))}
    </div>
  );
}

const setPerformance = (version: string, install: boolean) => invoke("zclient_performance", { version, install });

// Asks, before a launch, whether the selected edition gets the performance mods; and once per
// page life offers them for the editions installed without them.
export function PerformancePrompt() {
  const [question, setQuestion] = useState<PerformanceQuestion | null>(null);
  const [declined, setDeclined] = useState<string[]>([]);
  const [working, setWorking] = useState(false);
  const [error, setError] = useState("");
  const [hideNotice, setHideNotice] = useState(false);

  useEffect(() => registerPerformanceAsker((next) => {
    setError("");
    setQuestion(next);
  }), []);

  useEffect(() => {
    if (declinedListHandled()) return;
    let current = true;
    Promise.all([readEditions(), invoke("zclient_performance_notice", {})]).then(
      ([editions, hidden]) => {
        if (!current || hidden === true || declinedListHandled() || !Array.isArray(editions)) return;
        const versions = editions.filter((edition) => edition.ready && edition.performance === "declined").map((edition) => edition.minecraft);
        if (versions.length === 0) return;
        markDeclinedListHandled();
        setDeclined(versions);
      },
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, []);

  const answer = async (install: boolean) => {
    if (!question) return;
    setWorking(true);
    setError("");
    try {
      await setPerformance(question.version, install);
      markDeclinedListHandled();
      setQuestion(null);
      question.complete(true);
    } catch (failure) {
      setError(translateNative(errorText(failure)));
    } finally {
      setWorking(false);
    }
  };

  const later = () => {
    if (hideNotice) invoke("zclient_performance_hide", { hidden: true }).catch(() => undefined);
    setDeclined([]);
  };

  const installDeclined = async () => {
    setWorking(true);
    setError("");
    try {
      for (const version of declined) await setPerformance(version, true);
      setDeclined([]);
    } catch (failure) {
      setError(translateNative(errorText(failure)));
    } finally {
      setWorking(false);
    }
  };

  const errorLine = error && (
    <p class="zc-alert" role="alert">
      {error}
    </p>
  );

  if (question) {
    return (
      <Modal
        title={translate("Performans modları kurulsun mu?")}
        class="zc-perf"
        locked={working}
        onClose={() => {
          setQuestion(null);
          question.complete(false);
        }}
      >
        <p>
          {translate(
            "Bu açık kaynak modlar FPS'i artırır, bellek kullanımını azaltır ve oyunu hafifletir. Doğrudan Modrinth'ten indirilir ve yalnızca ZClient {version} için kurulur.",
            { version: question.version },
          )}
        </p>
        <ModLinks />
        {errorLine}
        <div class="actions">
          <button type="button" class="btn zc-perf-skip" disabled={working} onClick={() => answer(false)}>
            {translate("Kurmadan devam et")}
          </button>
          <button type="button" class="btn primary zc-perf-install" disabled={working} onClick={() => answer(true)}>
            {working ? translate("Kuruluyor…") : translate("Kur ve devam et")}
          </button>
        </div>
      </Modal>
    );
  }
  if (declined.length === 0) return null;
  return (
    <Modal title={translate("Performans modları içermeyen sürümler")} class="zc-perf zc-perf-declined" locked={working} onClose={later}>
      <p>{translate("Bu ZClient sürümlerini performans modları olmadan kurdun. Şimdi kurmak ister misin?")}</p>
      <ul class="zc-perf-versions">
        {declined.map((version) => (
          <li key={version} translate={false}>{`Minecraft ${version}`}</li>
        ))}
      </ul>
      <ModLinks />
      {errorLine}
      <label class="zc-perf-hide">
        <Toggle checked={hideNotice} disabled={working} onChange={(event) => setHideNotice(event.currentTarget.checked)} />
        <span>{translate("Bir daha gösterme")}</span>
      </label>
      <div class="actions">
        <button type="button" class="btn zc-perf-later" disabled={working} onClick={later}>
          {translate("Daha sonra")}
        </button>
        <button type="button" class="btn primary zc-perf-now" disabled={working} onClick={installDeclined}>
          {working ? translate("Kuruluyor…") : translate("Şimdi kur")}
        </button>
      </div>
    </Modal>
  );
}
