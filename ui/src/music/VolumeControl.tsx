import { percentText } from "../controls/formatPercent";
import { Icon } from "../controls/Icon";
import { translate } from "../texts/translate";

export function VolumeControl({ volume, muted, onVolume, onMute }: { volume: number; muted: boolean; onVolume: (volume: number) => void; onMute: () => void }) {
  const shown = muted ? 0 : volume;
  const label = muted ? translate("Sesi aç") : translate("Sesi kapat");
  return (
    <div class="mp-volume">
      <button type="button" class="mp-mute" aria-label={label} title={label} onClick={onMute}>
        <Icon name={muted || volume === 0 ? "mute" : "volume"} />
      </button>
      <input
        type="range"
        min={0}
        max={100}
        value={shown}
        aria-label={translate("Ses düzeyi")}
        style={{ "--fill": `${shown}%` }}
        onInput={(event) => onVolume(Number(event.currentTarget.value))}
      />
      <span class="mp-volume-value">{percentText(shown)}</span>
    </div>
  );
}
