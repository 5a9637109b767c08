import { useEffect, useRef } from "preact/hooks";

import { isResting, subscribeRest } from "../appearance/rest";

const BARS = 28;
const BINS = 48;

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

// The radio's equaliser bars, animated only while it plays with animations on, and still while
// the window rests (appearance/rest.ts) or the game runs; both are followed as they change.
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
    const still = () => isResting() || document.documentElement.dataset.running === "true";
    const step = () => {
      if (still()) {
        frame = 0;
        return;
      }
      analyser.getByteFrequencyData(levels);
      drawBars(element, levels, hues);
      frame = requestAnimationFrame(step);
    };
    const resume = () => {
      if (!frame && !still()) step();
    };
    const stopFollowingRest = subscribeRest(resume);
    const running = new MutationObserver(resume);
    running.observe(document.documentElement, { attributes: true, attributeFilter: ["data-running"] });
    step();
    return () => {
      cancelAnimationFrame(frame);
      stopFollowingRest();
      running.disconnect();
    };
  }, [analyser, playing, animations, hues[0], hues[1]]);
  return <canvas class="mp-visualizer" ref={canvas} aria-hidden="true" />;
}
