import { useEffect, useRef } from "preact/hooks";

import { usePreferences } from "../preferences/context";
import { useDocumentVisible, useReducedMotion, useWindowFocus } from "./motion";
import { makeParticles, particleCount, speedFactor, stepParticles } from "./particles";
import { useResting } from "./rest";

// The drifting particles behind the launcher layout: about 30 frames a second, and none at all
// while they cannot be seen or motion is off. While the window rests after a while without input
// they hold still where they are, and move on from there at the next input.
export function ParticleField({ page, running }: { page: string; running: boolean }) {
  const { prefs } = usePreferences();
  const canvas = useRef<HTMLCanvasElement>(null);
  const reducedMotion = useReducedMotion();
  const focused = useWindowFocus();
  const visible = useDocumentVisible();
  const active = prefs.particles && prefs.animations && !running && visible && focused && !reducedMotion;
  const resting = useResting();
  const count = particleCount(prefs);
  // What the running animation reads each frame; the page accent is read again from the style
  // sheet on the first frame after the page or the preferences changed.
  const live = useRef({ prefs, page, pageChangedAt: -Infinity, colour: "", colourStale: true, resting });
  // Starts the frames again after a rest; set while the particles are active.
  const resume = useRef<() => void>();

  useEffect(() => {
    live.current = { ...live.current, prefs, colourStale: true };
  }, [prefs]);
  useEffect(() => {
    live.current.resting = resting;
    if (!resting) resume.current?.();
  }, [resting]);
  useEffect(() => {
    if (live.current.page !== page) live.current = { ...live.current, page, pageChangedAt: performance.now(), colourStale: true };
  }, [page]);

  useEffect(() => {
    const element = canvas.current!;
    const context = element.getContext("2d");
    if (!context) return;
    const resize = () => {
      const ratio = Math.min(devicePixelRatio || 1, 1.5);
      element.width = Math.round(innerWidth * ratio);
      element.height = Math.round(innerHeight * ratio);
      context.setTransform(ratio, 0, 0, ratio, 0, 0);
    };
    resize();
    window.addEventListener("resize", resize);
    if (!active) {
      context.clearRect(0, 0, innerWidth, innerHeight);
      return () => window.removeEventListener("resize", resize);
    }
    const particles = makeParticles(count, innerWidth, innerHeight, Math.random);
    let frame = 0;
    let lastDrawn = 0;
    let previous = 0;
    const draw = (now: number) => {
      if (live.current.resting) {
        // The last picture stays; the next frame after the rest starts afresh from it.
        frame = 0;
        lastDrawn = previous = 0;
        return;
      }
      frame = requestAnimationFrame(draw);
      if (lastDrawn && now - lastDrawn < 32) return;
      const dt = previous ? Math.min((now - previous) / 1000, 0.06) : 0.033;
      previous = now;
      lastDrawn = now;
      const state = live.current;
      if (state.colourStale) {
        state.colour = state.prefs.skin === "custom" ? state.prefs.custom_theme.particle_color : getComputedStyle(element).getPropertyValue("--accent").trim();
        state.colourStale = false;
      }
      const { prefs: current, page: currentPage, pageChangedAt, colour } = state;
      stepParticles(particles, dt, speedFactor(current, currentPage, now - pageChangedAt), now, innerWidth, innerHeight, Math.random);
      context.clearRect(0, 0, innerWidth, innerHeight);
      context.fillStyle = colour || "#fa5265";
      for (const particle of particles) {
        context.globalAlpha = particle.opacity;
        context.beginPath();
        if (currentPage === "mods") {
          context.rect(particle.x - particle.radius / 2, particle.y - particle.radius * 1.5, particle.radius, particle.radius * 3);
        } else {
          context.arc(particle.x, particle.y, particle.radius, 0, Math.PI * 2);
        }
        context.fill();
      }
      context.globalAlpha = 1;
    };
    resume.current = () => {
      if (!frame) frame = requestAnimationFrame(draw);
    };
    frame = requestAnimationFrame(draw);
    return () => {
      resume.current = undefined;
      cancelAnimationFrame(frame);
      window.removeEventListener("resize", resize);
      context.clearRect(0, 0, innerWidth, innerHeight);
    };
  }, [active, count, prefs.skin, prefs.particles, prefs.animations, running]);

  return <canvas id="fx" ref={canvas} aria-hidden="true" />;
}
