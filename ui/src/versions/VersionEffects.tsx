import { useEffect, useRef } from "preact/hooks";

import { usePreferences } from "../preferences/context";
import { familyEffect, particleAlpha, step, type Particle } from "./effects";

const RING_COLOUR = "#39e6da";

// The family's particles over its picture: they start when the card is pointed at or focused,
// stop being made when it is left, and their canvas goes once the last one has faded.
export function VersionEffects({ family }: { family: string }) {
  const { prefs } = usePreferences();
  const element = useRef<HTMLSpanElement>(null);
  const effect = familyEffect(family);
  useEffect(() => {
    const span = element.current;
    const host = span?.closest("button, article") ?? span?.parentElement;
    if (!span || !host || !prefs.particles) return;
    let canvas: HTMLCanvasElement | null = null;
    let frame = 0;
    let emitting = false;
    let particles: Particle[] = [];
    let owed: number[] = [];
    let last: number | null = null;
    const stopAll = () => {
      cancelAnimationFrame(frame);
      frame = 0;
      canvas?.remove();
      canvas = null;
      particles = [];
      owed = [];
      last = null;
    };
    const draw = (time: number) => {
      if (!canvas) return;
      const dt = last === null ? 0 : Math.min(0.05, (time - last) / 1000);
      last = time;
      const size = { width: canvas.width, height: canvas.height };
      particles = step(particles, owed, effect, emitting, dt, size, Math.random);
      const context = canvas.getContext("2d");
      if (context) {
        context.clearRect(0, 0, size.width, size.height);
        for (const particle of particles) {
          context.globalAlpha = Math.max(0, particleAlpha(particle));
          if (particle.emitter.motion === "ring") {
            const radius = Math.round(particle.age * particle.vx);
            const dots = Math.max(12, radius * 5);
            context.fillStyle = RING_COLOUR;
            for (let dot = 0; dot < dots; dot += 1) {
              const angle = (dot / dots) * Math.PI * 2;
              context.fillRect(Math.round(particle.x + Math.cos(angle) * radius), Math.round(particle.y + Math.sin(angle) * radius), 1, 1);
            }
            continue;
          }
          const sway = Math.sin(particle.age * 3 + particle.phase) * (particle.emitter.sway ?? 0);
          particle.emitter.sprite.forEach((row, y) =>
            [...row].forEach((cell, x) => {
              if (cell === ".") return;
              context.fillStyle = cell === "a" ? effect.a : effect.b;
              context.fillRect(Math.round(particle.x + sway) + x, Math.round(particle.y) + y, 1, 1);
            }),
          );
        }
      }
      if (!emitting && particles.length === 0) stopAll();
      else frame = requestAnimationFrame(draw);
    };
    const start = () => {
      const still = document.documentElement.dataset.motion === "off" || matchMedia("(prefers-reduced-motion: reduce)").matches;
      emitting = true;
      if (canvas || still) return;
      canvas = document.createElement("canvas");
      canvas.className = "vfx-canvas";
      canvas.width = Math.ceil(span.clientWidth / 2);
      canvas.height = Math.ceil(span.clientHeight / 2);
      span.appendChild(canvas);
      frame = requestAnimationFrame(draw);
    };
    const stop = () => void (emitting = false);
    host.addEventListener("pointerenter", start);
    host.addEventListener("focusin", start);
    host.addEventListener("pointerleave", stop);
    host.addEventListener("focusout", stop);
    return () => {
      host.removeEventListener("pointerenter", start);
      host.removeEventListener("focusin", start);
      host.removeEventListener("pointerleave", stop);
      host.removeEventListener("focusout", stop);
      stopAll();
    };
  }, [family, prefs.particles]);
  if (!prefs.particles) return null;
  return (
    <span class="vfx" ref={element} aria-hidden="true" style={{ "--vfx-a": effect.a, "--vfx-b": effect.b, "--vfx-fog": effect.fog }}>
      <span class="vfx-tint" />
      <span class="vfx-fog" />
      <span class="vfx-fog late" />
    </span>
  );
}
