import type { Preferences } from "../preferences/preferences";

export interface Particle {
  x: number;
  y: number;
  radius: number;
  speed: number;
  phase: number;
  opacity: number;
}

export type Random = () => number;

// 70 particles, or in the custom skin as many as its density asks, up to 140.
export function particleCount(preferences: Preferences): number {
  return preferences.skin === "custom" ? Math.round((preferences.custom_theme.particle_density / 100) * 140) : 70;
}

export function makeParticles(count: number, width: number, height: number, random: Random): Particle[] {
  return Array.from({ length: count }, () => ({
    x: random() * width,
    y: random() * height,
    radius: 1 + random() * 1.5,
    speed: 8 + random() * 17,
    phase: random() * 6.28,
    opacity: 0.15 + random() * 0.3,
  }));
}

// How fast the particles rise: faster on the Discover page, four times as fast for a moment
// after a page change, and as the custom theme says.
export function speedFactor(preferences: Preferences, page: string, sincePageChange: number): number {
  let factor = page === "mods" ? 2.1 : 1;
  if (sincePageChange < 420) factor *= 4;
  if (preferences.skin === "custom") factor *= preferences.custom_theme.particle_speed / 100;
  return factor;
}

// Moves every particle by one frame of dt seconds; one that has left the top comes back at the
// bottom at a new place.
export function stepParticles(particles: Particle[], dt: number, factor: number, now: number, width: number, height: number, random: Random): void {
  for (const particle of particles) {
    particle.y -= particle.speed * factor * dt;
    particle.x += Math.sin(now / 1800 + particle.phase) * 5 * dt;
    if (particle.y < -5) {
      particle.y = height + 5;
      particle.x = random() * width;
    }
  }
}
