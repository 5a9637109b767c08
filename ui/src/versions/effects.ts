// The particles a family's card gives off while pointed at: each family's tint, second colour and
// fog, and its emitters of small pixel sprites.

export type Motion = "rise" | "fall" | "drift" | "float" | "burst" | "ring";

export interface Emitter {
  sprite: string[]; // rows of colour keys: "a" tint, "b" second colour, "." empty
  motion: Motion;
  rate: number; // particles per second
  life: [number, number]; // seconds
  speed: [number, number]; // pixels per second
  sway?: number;
  gravity?: number;
}

export interface FamilyEffect {
  a: string;
  b: string;
  fog: string;
  emitters: Emitter[];
}

const DOT = ["a"];
const EMBER = ["ab", "b."];
const SPARK = [".a.", "aba", ".a."];
const BUBBLE = [".a.", "a.a", ".a."];
const PETAL = ["ab", "ba"];
const FLAKE = ["a.a", ".b.", "a.a"];

const effect = (a: string, b: string, fog: string, emitters: Emitter[]): FamilyEffect => ({ a, b, fog, emitters });
const floating = (sprite: string[], rate: number): Emitter => ({ sprite, motion: "float", rate, life: [1, 1.8], speed: [10, 22], sway: 4 });
const rising = (sprite: string[], rate: number, sway = 6): Emitter => ({ sprite, motion: "rise", rate, life: [0.9, 1.6], speed: [22, 40], sway });
const falling = (sprite: string[], rate: number): Emitter => ({ sprite, motion: "fall", rate, life: [1.2, 2], speed: [18, 34], sway: 8 });
const drifting = (sprite: string[], rate: number): Emitter => ({ sprite, motion: "drift", rate, life: [1.4, 2.2], speed: [26, 44], sway: 3 });
const bursting = (sprite: string[], rate: number): Emitter => ({ sprite, motion: "burst", rate, life: [0.5, 0.9], speed: [30, 60], gravity: 40 });

export const DEFAULT_EFFECT = effect("#ff2a3d", "#ffb0b8", "rgba(255,120,130,.28)", [floating(DOT, 12)]);

export const FAMILY_EFFECTS: Record<string, FamilyEffect> = {
  "26": effect("#ff2a3d", "#ffe0e6", "rgba(255,60,90,.3)", [bursting(SPARK, 4), floating(DOT, 8)]),
  "1.21": effect("#d8a050", "#3ad0ff", "rgba(216,160,80,.3)", [rising(SPARK, 6, 4), floating(DOT, 6)]),
  "1.20": effect("#ff9ac0", "#fff0f4", "rgba(255,154,192,.28)", [falling(PETAL, 8)]),
  "1.19": effect("#148f8c", "#39e6da", "rgba(20,143,140,.3)", [
    rising(DOT, 5),
    { sprite: DOT, motion: "ring", rate: 1.4, life: [1.2, 1.5], speed: [24, 34] },
  ]),
  "1.18": effect("#40d0ff", "#ffffff", "rgba(120,200,255,.26)", [falling(FLAKE, 7)]),
  "1.17": effect("#b070e0", "#c87a4a", "rgba(176,112,224,.26)", [floating(SPARK, 6)]),
  "1.16": effect("#ff4b1f", "#21d6c4", "rgba(255,92,38,.34)", [
    { sprite: EMBER, motion: "rise", rate: 13, life: [0.8, 1.4], speed: [24, 42], sway: 5 },
    { sprite: SPARK, motion: "rise", rate: 9, life: [1, 1.8], speed: [30, 52], sway: 10 },
  ]),
  "1.15": effect("#ffc820", "#2a2a2a", "rgba(255,200,32,.24)", [drifting(EMBER, 6)]),
  "1.14": effect("#c84a2a", "#ffe0b0", "rgba(200,74,42,.24)", [drifting(DOT, 8)]),
  "1.13": effect("#3ab0e0", "#bff4ff", "rgba(58,176,224,.3)", [rising(BUBBLE, 8, 3)]),
  "1.12": effect("#ff7ac0", "#ffe040", "rgba(255,122,192,.26)", [bursting(PETAL, 5)]),
  "1.11": effect("#8a8aa0", "#e0e0e0", "rgba(138,138,160,.24)", [floating(DOT, 8)]),
  "1.10": effect("#e0c078", "#ffffff", "rgba(224,192,120,.26)", [drifting(DOT, 10)]),
  "1.9": effect("#c070ff", "#f0d8ff", "rgba(192,112,255,.28)", [floating(SPARK, 7)]),
  "1.8": effect("#5fe0d0", "#e0ffff", "rgba(95,224,208,.26)", [rising(BUBBLE, 6, 3)]),
  "1.7": effect("#ff9f2f", "#3f9f5a", "rgba(255,159,47,.24)", [falling(PETAL, 6)]),
  "1.6": effect("#c08040", "#fffbd0", "rgba(192,128,64,.24)", [drifting(DOT, 7)]),
  "1.5": effect("#ff3030", "#ffb040", "rgba(255,48,48,.3)", [rising(EMBER, 9)]),
  "1.4": effect("#ff7ab0", "#ffe0f0", "rgba(255,122,176,.26)", [floating(PETAL, 6)]),
  "1.3": effect("#2f8f3f", "#ffe3b8", "rgba(47,143,63,.24)", [drifting(DOT, 8)]),
  "1.2": effect("#9ad4ff", "#e8f0ff", "rgba(154,212,255,.26)", [floating(SPARK, 5)]),
  "1.1": effect("#ffd23f", "#ffffff", "rgba(255,210,63,.24)", [floating(DOT, 9)]),
  "1.0": effect("#f04040", "#fff6a8", "rgba(240,64,64,.24)", [floating(DOT, 10)]),
  Alpha: effect("#a0a0a0", "#ffffe0", "rgba(160,160,160,.24)", [falling(DOT, 6)]),
  Beta: effect("#e0e060", "#c8e0ff", "rgba(224,224,96,.24)", [falling(DOT, 7)]),
  Snapshot: effect("#ff40ff", "#ffe0ff", "rgba(255,64,255,.26)", [bursting(SPARK, 4), floating(DOT, 6)]),
};

// The effect of an id: cut like a picture key when it starts with a digit.
export function familyEffect(id: string): FamilyEffect {
  const key = /^\d/.test(id) ? (id.startsWith("1.") ? id.split(".").slice(0, 2).join(".") : id.split(".")[0]) : id;
  return FAMILY_EFFECTS[key] ?? DEFAULT_EFFECT;
}

export interface Particle {
  emitter: Emitter;
  x: number;
  y: number;
  vx: number;
  vy: number;
  age: number;
  life: number;
  phase: number;
}

export const PARTICLE_LIMIT = 70;

const between = ([low, high]: [number, number], random: () => number) => low + (high - low) * random();

export function spawn(emitter: Emitter, width: number, height: number, random: () => number): Particle {
  const speed = between(emitter.speed, random);
  const base = { emitter, age: 0, life: between(emitter.life, random), phase: random() * Math.PI * 2, vx: 0, vy: 0 };
  switch (emitter.motion) {
    case "rise":
      return { ...base, x: random() * width, y: height + 4, vy: -speed };
    case "fall":
      return { ...base, x: random() * width, y: -8, vy: speed };
    case "drift":
      return { ...base, x: -12, y: random() * height, vx: speed };
    case "burst": {
      const angle = random() * Math.PI * 2;
      return { ...base, x: width / 2, y: height * 0.55, vx: Math.cos(angle) * speed, vy: Math.sin(angle) * speed };
    }
    case "ring":
      return { ...base, x: width * (0.3 + random() * 0.4), y: height * (0.45 + random() * 0.35), vx: speed };
    default:
      return { ...base, x: random() * width, y: random() * height, vy: -speed };
  }
}

// One frame: spawn what the emitters owe (while under the limit), age and move the living.
export function step(
  particles: Particle[],
  owed: number[],
  effect: FamilyEffect,
  emitting: boolean,
  dt: number,
  size: { width: number; height: number },
  random: () => number,
): Particle[] {
  if (emitting) {
    effect.emitters.forEach((emitter, index) => {
      owed[index] = (owed[index] ?? 0) + emitter.rate * dt;
      while (owed[index] >= 1) {
        owed[index] -= 1;
        if (particles.length < PARTICLE_LIMIT) particles.push(spawn(emitter, size.width, size.height, random));
      }
    });
  }
  return particles.filter((particle) => {
    particle.age += dt;
    if (particle.age >= particle.life) return false;
    if (particle.emitter.motion !== "ring") {
      particle.vy += (particle.emitter.gravity ?? 0) * dt;
      particle.x += particle.vx * dt;
      particle.y += particle.vy * dt;
    }
    return true;
  });
}

export const particleAlpha = (particle: Particle) => Math.min(1, particle.age / 0.15, (particle.life - particle.age) / 0.35);
