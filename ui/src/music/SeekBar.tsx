import { useState } from "preact/hooks";

// Minutes and two-digit seconds; a negative or invalid time is 0:00.
export function clockTime(seconds: number): string {
  const whole = Number.isFinite(seconds) && seconds > 0 ? Math.floor(seconds) : 0;
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
}

// A position slider that shows the dragged value and commits it when released.
export function SeekBar({ label, time, duration, onSeek }: { label: string; time: number; duration: number; onSeek: (seconds: number) => void }) {
  const [dragged, setDragged] = useState<number | null>(null);
  const shown = dragged ?? time;
  const max = Math.max(1, duration);
  const commit = () => {
    if (dragged === null) return;
    onSeek(dragged);
    setDragged(null);
  };
  return (
    <div class="mp-seek">
      <input
        type="range"
        min={0}
        max={max}
        step={0.5}
        value={shown}
        disabled={!duration}
        aria-label={label}
        style={{ "--fill": `${Math.min(100, (shown / max) * 100)}%` }}
        onInput={(event) => setDragged(Number(event.currentTarget.value))}
        onPointerUp={commit}
        onKeyUp={commit}
      />
      <span class="mp-time">
        <span>{clockTime(shown)}</span>
        <span>{clockTime(duration)}</span>
      </span>
    </div>
  );
}
