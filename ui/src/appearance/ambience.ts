import { DEFAULT_AMBIENCE, type Ambience } from "../preferences/preferences";

type Layer = "rain" | "wind" | "fire" | "birds";
type Listener = () => void;

export type AudioContextFactory = () => AudioContext;

function platformAudioContext(): AudioContext {
  const Context = globalThis.AudioContext ?? (globalThis as { webkitAudioContext?: typeof AudioContext }).webkitAudioContext;
  if (!Context) throw new Error("Web Audio unavailable");
  return new Context();
}

const AUTOMATIC_STOP_MS = 180_000;
const FADE_OUT_MS = 2_200;

// Rain, wind, birds and a fire, synthesised on the machine: noise through filters for the
// steady layers, short bursts for drops and crackles, and gliding tones for the birds. Nothing
// is downloaded or stored; gains move with time constants, so no change clicks.
export class AmbienceEngine {
  private context: AudioContext | null = null;
  private master: GainNode | null = null;
  private layers = new Map<Layer, GainNode>();
  private stoppers: (() => void)[] = [];
  private timers = new Set<ReturnType<typeof setTimeout>>();
  private automaticStop: ReturnType<typeof setTimeout> | null = null;
  private settings: Ambience = { ...DEFAULT_AMBIENCE };
  private listeners = new Set<Listener>();
  private noise: { white: AudioBuffer; brown: AudioBuffer } | null = null;
  private isPlaying = false;

  constructor(
    private readonly createContext: AudioContextFactory = platformAudioContext,
    private readonly random: () => number = Math.random,
  ) {}

  get playing(): boolean {
    return this.isPlaying;
  }

  subscribe(listener: Listener): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  configure(ambience: Ambience): void {
    const loopedChanged = ambience.looped !== this.settings.looped;
    this.settings = { ...ambience };
    if (!this.isPlaying || !this.context || !this.master) return;
    const now = this.context.currentTime;
    this.master.gain.setTargetAtTime(this.masterTarget(), now, 0.15);
    for (const [layer, gain] of this.layers) gain.gain.setTargetAtTime(this.settings[layer] / 100, now, 0.2);
    if (loopedChanged) this.armAutomaticStop();
  }

  async play(): Promise<void> {
    if (this.isPlaying) return;
    const context = this.context ?? this.createContext();
    this.context = context;
    await context.resume();
    if (this.isPlaying) return;
    this.isPlaying = true;
    const master = context.createGain();
    master.gain.value = 0.0001;
    master.connect(context.destination);
    this.master = master;
    for (const layer of ["rain", "wind", "fire", "birds"] as const) {
      const gain = context.createGain();
      gain.gain.value = this.settings[layer] / 100;
      gain.connect(master);
      this.layers.set(layer, gain);
    }
    this.buildRain();
    this.buildWind();
    this.buildFire();
    this.buildBirds();
    master.gain.setTargetAtTime(this.masterTarget(), context.currentTime, 0.6);
    this.armAutomaticStop();
    this.notify();
  }

  stop(): void {
    if (!this.isPlaying) return;
    this.isPlaying = false;
    this.cancelAutomaticStop();
    for (const timer of this.timers) clearTimeout(timer);
    this.timers.clear();
    const stoppers = this.stoppers;
    const master = this.master!;
    this.stoppers = [];
    this.layers.clear();
    this.master = null;
    master.gain.setTargetAtTime(0.0001, this.context!.currentTime, 0.5);
    setTimeout(() => {
      for (const stopSource of stoppers) {
        try {
          stopSource();
        } catch {
          // A source that has already ended.
        }
      }
      master.disconnect();
    }, FADE_OUT_MS);
    this.notify();
  }

  toggle(): Promise<void> {
    if (this.isPlaying) {
      this.stop();
      return Promise.resolve();
    }
    return this.play();
  }

  private notify(): void {
    for (const listener of [...this.listeners]) listener();
  }

  private masterTarget(): number {
    return (this.settings.volume / 100) * 0.7;
  }

  private cancelAutomaticStop(): void {
    if (this.automaticStop !== null) clearTimeout(this.automaticStop);
    this.automaticStop = null;
  }

  // Without looping a play ends by itself after three minutes.
  private armAutomaticStop(): void {
    this.cancelAutomaticStop();
    if (!this.settings.looped) this.automaticStop = setTimeout(() => this.stop(), AUTOMATIC_STOP_MS);
  }

  // A task that runs later, only while still playing; stop cancels it.
  private schedule(delay: number, task: () => void): void {
    const timer = setTimeout(() => {
      this.timers.delete(timer);
      if (this.isPlaying) task();
    }, delay);
    this.timers.add(timer);
  }

  private between(low: number, high: number): number {
    return low + this.random() * (high - low);
  }

  private noiseBuffers(): { white: AudioBuffer; brown: AudioBuffer } {
    if (this.noise) return this.noise;
    const context = this.context!;
    const length = context.sampleRate * 4;
    const white = context.createBuffer(2, length, context.sampleRate);
    const brown = context.createBuffer(2, length, context.sampleRate);
    for (let channel = 0; channel < 2; channel += 1) {
      const whiteSamples = white.getChannelData(channel);
      const brownSamples = brown.getChannelData(channel);
      let running = 0;
      for (let index = 0; index < length; index += 1) {
        whiteSamples[index] = this.random() * 2 - 1;
        running = (running + 0.02 * (this.random() * 2 - 1)) / 1.02;
        brownSamples[index] = running * 3.5;
      }
    }
    this.noise = { white, brown };
    return this.noise;
  }

  private loop(buffer: AudioBuffer, destination: AudioNode): void {
    const source = this.context!.createBufferSource();
    source.buffer = buffer;
    source.loop = true;
    source.connect(destination);
    source.start(0, this.random() * 3);
    this.stoppers.push(() => source.stop());
  }

  private filter(type: BiquadFilterType, frequency: number, q?: number): BiquadFilterNode {
    const filter = this.context!.createBiquadFilter();
    filter.type = type;
    filter.frequency.value = frequency;
    if (q !== undefined) filter.Q.value = q;
    return filter;
  }

  private gain(value: number): GainNode {
    const gain = this.context!.createGain();
    gain.gain.value = value;
    return gain;
  }

  // A slow sine added to a parameter.
  private wobble(frequency: number, depth: number, parameter: AudioParam): void {
    const oscillator = this.context!.createOscillator();
    oscillator.frequency.value = frequency;
    const scale = this.gain(depth);
    oscillator.connect(scale).connect(parameter);
    oscillator.start();
    this.stoppers.push(() => oscillator.stop());
  }

  // A one-off burst of filtered noise with a sharp attack and an exponential fall.
  private grain(destination: AudioNode, type: BiquadFilterType, frequency: number, q: number, peak: number, duration: number): void {
    const context = this.context!;
    const start = context.currentTime;
    const source = context.createBufferSource();
    source.buffer = this.noiseBuffers().white;
    const envelope = context.createGain();
    envelope.gain.setValueAtTime(0.0001, start);
    envelope.gain.exponentialRampToValueAtTime(peak, start + 0.004);
    envelope.gain.exponentialRampToValueAtTime(0.0001, start + duration);
    const panner = context.createStereoPanner();
    panner.pan.value = this.between(-0.8, 0.8);
    source.connect(this.filter(type, frequency, q)).connect(envelope).connect(panner).connect(destination);
    source.start(start, this.random() * 3);
    source.stop(start + duration + 0.05);
  }

  private buildRain(): void {
    const layer = this.layers.get("rain")!;
    const body = this.gain(0.22);
    const highPass = this.filter("highpass", 450);
    highPass.connect(this.filter("lowpass", 5200)).connect(body).connect(layer);
    this.loop(this.noiseBuffers().white, highPass);
    this.wobble(0.13, 0.05, body.gain);
    const drop = () => {
      if (this.settings.rain > 0) {
        this.grain(layer, "bandpass", this.between(1800, 6500), 4, this.between(0.08, 0.35), this.between(0.02, 0.05));
      }
      this.schedule(this.between(25, 140), drop);
    };
    this.schedule(this.between(25, 140), drop);
  }

  private buildWind(): void {
    const body = this.gain(0.9);
    const bandPass = this.filter("bandpass", 520, 0.9);
    bandPass.connect(body).connect(this.layers.get("wind")!);
    this.loop(this.noiseBuffers().brown, bandPass);
    this.wobble(0.07, 300, bandPass.frequency);
    this.wobble(0.11, 0.45, body.gain);
  }

  private buildFire(): void {
    const layer = this.layers.get("fire")!;
    const body = this.gain(0.9);
    const lowPass = this.filter("lowpass", 380);
    lowPass.connect(body).connect(layer);
    this.loop(this.noiseBuffers().brown, lowPass);
    this.wobble(0.4, 0.2, body.gain);
    const nextDelay = () => (this.random() < 0.2 ? this.between(15, 60) : this.between(80, 450));
    const crackle = () => {
      if (this.settings.fire > 0) {
        this.grain(layer, "highpass", this.between(1200, 3200), 1, this.between(0.15, 0.7), this.between(0.006, 0.02));
        if (this.random() < 0.3) {
          this.grain(layer, "bandpass", this.between(600, 1200), 2, this.between(0.2, 0.5), this.between(0.03, 0.08));
        }
      }
      this.schedule(nextDelay(), crackle);
    };
    this.schedule(nextDelay(), crackle);
  }

  private buildBirds(): void {
    const layer = this.layers.get("birds")!;
    const call = () => {
      if (this.settings.birds > 0) this.phrase(layer);
      this.schedule(this.between(1200, 5200), call);
    };
    this.schedule(400, call);
  }

  // A few short gliding whistles, all rising or all falling, from one place in the stereo field.
  private phrase(layer: GainNode): void {
    const context = this.context!;
    const panner = context.createStereoPanner();
    panner.pan.value = this.between(-0.75, 0.75);
    panner.connect(layer);
    const base = this.between(2300, 4300);
    const notes = Math.round(this.between(2, 7));
    const rising = this.random() < 0.6;
    let start = context.currentTime + 0.02;
    for (let note = 0; note < notes; note += 1) {
      const duration = this.between(0.05, 0.13);
      const pitch = base * this.between(0.9, 1.12);
      const target = pitch * (rising ? this.between(1.25, 1.7) : this.between(0.6, 0.8));
      const oscillator = context.createOscillator();
      oscillator.type = "sine";
      oscillator.frequency.setValueAtTime(pitch, start);
      oscillator.frequency.exponentialRampToValueAtTime(target, start + duration);
      const envelope = context.createGain();
      envelope.gain.setValueAtTime(0.0001, start);
      envelope.gain.exponentialRampToValueAtTime(0.16, start + 0.012);
      envelope.gain.exponentialRampToValueAtTime(0.0001, start + duration);
      oscillator.connect(envelope).connect(panner);
      oscillator.start(start);
      oscillator.stop(start + duration + 0.02);
      start += duration + this.between(0.04, 0.12);
    }
  }
}

// The page's one engine.
export const ambienceEngine = new AmbienceEngine();
