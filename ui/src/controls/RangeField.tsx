import type { JSX } from "preact";

interface RangeFieldProps {
  label: string;
  value: number;
  min: number;
  max: number;
  step?: number;
  suffix?: string;
  onChange: (value: number) => void;
}

// A labelled slider whose label shows the value; the style sheet fills the track up to it.
export function RangeField({ label, value, min, max, step = 1, suffix = "%", onChange }: RangeFieldProps) {
  const filled = ((value - min) / (max - min)) * 100;
  return (
    <label class="ui-range">
      <span class="ui-range-text">
        {label}
        <output>{`${value}${suffix}`}</output>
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
