import { useEffect, useRef } from "preact/hooks";

const BARS = 28;
const BINS = 48;
const IDLE_CHECK_MS = 300;

// Draws the analyser's bars into the canvas once: bar i takes frequency bin ⌊i / 28 × 48⌋.
export function drawBars(canvas: HTMLCanvasElement, levels: Uint8Array, hues: readonly [number, number]) {
  const context = canvas.getContext("2d");
  if (!context) return;
  const { width, height } = canvas;
  context.clearRect(0, 0, width, height);
  const slot = width / BARS;
  const gradient = context.createLinearGradient(0, height, 0, 0);
  gradient.addColorStop(0, `hsla(${hues[0]}, 90%, 60%, 0.85)`);
  gradient.addColorStop(1, `hsla(${hues[1]}, 95%, 70%, 0.95)`);
  context.fillStyle = gradient;
  for (let bar = 0; bar < BARS; bar++) {
    const value = levels[Math.floor((bar / BARS) * BINS)] ?? 0;
    const barHeight = Math.max(0.04, (value / 255) * 0.95) * height;
    context.beginPath();
    context.roundRect(bar * slot + slot * 0.18, height - barHeight, slot * 0.64, barHeight, 3);
    context.fill();
  }
}

// The radio's equaliser bars, animated only while it plays with animations on, and idle while
// the window is in the background or the game runs.
export function Visualizer({ analyser, playing, animations, hues }: { analyser: AnalyserNode | null; playing: boolean; animations: boolean; hues: readonly [number, number] }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    const element = canvas.current;
    if (!element || !analyser || !playing || !animations) return;
    const ratio = window.devicePixelRatio || 1;
    element.width = Math.round(element.clientWidth * ratio);
    element.height = Math.round(element.clientHeight * ratio);
    const levels = new Uint8Array(64);
    let frame = 0;
    let idle: ReturnType<typeof setTimeout> | undefined;
    const step = () => {
      const root = document.documentElement.dataset;
      if (root.focused === "false" || root.running === "true") {
        idle = setTimeout(step, IDLE_CHECK_MS);
        return;
      }
      analyser.getByteFrequencyData(levels);
      drawBars(element, levels, hues);
      frame = requestAnimationFrame(step);
    };
    step();
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(idle);
    };
  }, [analyser, playing, animations, hues[0], hues[1]]);
  return <canvas class="mp-visualizer" ref={canvas} aria-hidden="true" />;
}
