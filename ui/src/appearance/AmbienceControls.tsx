import { useEffect, useState } from "preact/hooks";

import { RangeField } from "../controls/RangeField";
import { Toggle } from "../controls/Toggle";
import { errorText } from "../bridge";
import { usePreferences } from "../preferences/context";
import type { Ambience } from "../preferences/preferences";
import { markText, translate } from "../texts/translate";
import { ambienceEngine } from "./ambience";

const LAYERS: readonly { key: "rain" | "wind" | "birds" | "fire"; emoji: string; label: string }[] = [
  { key: "rain", emoji: "🌧", label: markText("Yağmur") },
  { key: "wind", emoji: "🌬", label: markText("Rüzgâr") },
  { key: "birds", emoji: "🐦", label: markText("Kuş cıvıltısı") },
  { key: "fire", emoji: "🔥", label: markText("Şömine ateşi") },
];

export function useAmbiencePlaying(): boolean {
  const [playing, setPlaying] = useState(ambienceEngine.playing);
  useEffect(() => ambienceEngine.subscribe(() => setPlaying(ambienceEngine.playing)), []);
  return playing;
}

// Play and stop, the master volume, each sound's level and the looping switch.
export function AmbienceControls() {
  const { prefs, update } = usePreferences();
  const playing = useAmbiencePlaying();
  const [failure, setFailure] = useState("");
  const ambience = prefs.ambience;
  const change = (patch: Partial<Ambience>) => update({ ambience: { ...ambience, ...patch } });
  const toggle = () =>
    ambienceEngine.toggle().then(
      () => setFailure(""),
      (error: unknown) => setFailure(errorText(error)),
    );
  return (
    <section class={playing ? "ambience playing" : "ambience"}>
      <div class="ambience-head">
        <button type="button" class="btn ambience-toggle" onClick={toggle}>
          {playing ? `❚❚ ${translate("Durdur")}` : `▶ ${translate("Oynat")}`}
        </button>
        <span class="equaliser" aria-hidden="true">
          <i />
          <i />
          <i />
          <i />
          <i />
        </span>
      </div>
      <RangeField label={translate("Ses düzeyi")} value={ambience.volume} min={0} max={100} onChange={(volume) => change({ volume })} />
      {LAYERS.map((layer) => (
        <div key={layer.key} class={ambience[layer.key] > 0 ? "ambience-layer on" : "ambience-layer"}>
          <span class="ambience-emoji" aria-hidden="true">
            {layer.emoji}
          </span>
          <RangeField label={translate(layer.label)} value={ambience[layer.key]} min={0} max={100} onChange={(level) => change({ [layer.key]: level })} />
        </div>
      ))}
      <label class="switch-row">
        <Toggle checked={ambience.looped} onChange={(event) => change({ looped: event.currentTarget.checked })} />
        <span>{translate("Döngü")}</span>
      </label>
      <p class="lbl">
        {translate(ambience.looped ? "Sesler sen durdurana kadar kesintisiz çalar." : "Döngü kapalıyken ses 3 dakika sonra yavaşça kapanır.")}{" "}
        {translate("Tüm sesler cihazında anlık üretilir; indirme veya lisans gerekmez.")}
      </p>
      {failure && (
        <p class="error" role="alert">
          {failure}
        </p>
      )}
    </section>
  );
}
