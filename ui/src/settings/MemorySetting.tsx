import { useEffect, useRef, useState } from "preact/hooks";

import { insideDesktopWindow } from "../bridge";
import { Icon } from "../controls/Icon";
import { formatMemoryGigabytes } from "../controls/units";
import { useCommandQuery } from "../shell/command_query";
import type { Run } from "../shell/page_types";
import type { AppState } from "../shell/types";
import { translate } from "../texts/translate";
import { MEMORY_MIN_MB, MEMORY_STEP_MB, memorySliderMax, memoryWarning } from "./settings_rules";

const SAVE_DELAY_MS = 450;


// The game's memory: a slider within what the system has, saved shortly after the last move.
export function MemorySetting({ s, run }: { s: AppState; run: Run }) {
  const system = useCommandQuery("system_memory", {}, { enabled: insideDesktopWindow() }).data ?? null;
  const [value, setValue] = useState(s.settings.memory_mb);
  const timer = useRef<ReturnType<typeof setTimeout>>();
  const latest = useRef(s);
  latest.current = s;
  useEffect(() => setValue(s.settings.memory_mb), [s.settings.memory_mb]);
  useEffect(() => () => clearTimeout(timer.current), []);
  const max = memorySliderMax(system?.total_mb ?? null);
  const shown = Math.min(value, max);
  const onInput = (next: number) => {
    setValue(next);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => {
      const current = latest.current.settings;
      if (next !== current.memory_mb) run("save_settings", { settings: { ...current, memory_mb: next } });
    }, SAVE_DELAY_MS);
  };
  return (
    <div class="memory-setting">
      <span class="setting-chip">
        <Icon name="memory" />
        {formatMemoryGigabytes(value)}
        {system && <small>{`~${formatMemoryGigabytes(system.total_mb)}`}</small>}
      </span>
      {system && <p class="lbl">{translate("Sisteminde şu an {free} boş bellek var.", { free: formatMemoryGigabytes(system.available_mb) })}</p>}
      <input
        type="range"
        class="setting-range"
        aria-label={translate("Ayrılan bellek")}
        min={MEMORY_MIN_MB}
        max={max}
        step={MEMORY_STEP_MB}
        value={shown}
        disabled={s.busy || s.load_failed}
        style={{ "--fill": `${((shown - MEMORY_MIN_MB) / (max - MEMORY_MIN_MB)) * 100}%` }}
        onInput={(event) => onInput(Number(event.currentTarget.value))}
      />
      <div class="setting-scale">
        <span>{formatMemoryGigabytes(MEMORY_MIN_MB)}</span>
        <span>{formatMemoryGigabytes(max)}</span>
      </div>
      {memoryWarning(value, system?.total_mb ?? null) && (
        <p class="lbl setting-warning">{translate("Belleğin büyük kısmını oyuna ayırmak sistemi yavaşlatabilir.")}</p>
      )}
    </div>
  );
}
