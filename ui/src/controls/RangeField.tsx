import type { JSX } from "preact";

import { percentText } from "./formatPercent";

interface RangeFieldProps {
  label: string;
  value: number;
  min: number;
  max: number;
  step?: number;
  onChange: (value: number) => void;
}

// A labelled slider of a percentage whose label shows the value; the style sheet fills the track
// up to it.
export function RangeField({ label, value, min, max, step = 1, onChange }: RangeFieldProps) {
  const filled = ((value - min) / (max - min)) * 100;
  return (
    <label class="ui-range">
      <span class="ui-range-text">
        {label}
        <output>{percentText(value)}</output>
      </span>
      <input
        type="range"
        min={min}
        max={max}
        step={step}
        value={value}
        aria-label={label}
        style={{ "--fill": `${filled}%` } as JSX.CSSProperties}
        onInput={(event) => onChange(Number(event.currentTarget.value))}
      />
    </label>
  );
}
