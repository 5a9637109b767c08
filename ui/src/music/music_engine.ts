import type { Music } from "../preferences/preferences";
import { markText } from "../texts/translate";
import { TRACKS, type Track } from "./tracks";

export const PLAY_FAILED = markText("Parça çalınamadı.");
const FADE_MS = 700;
const SWITCH_FADE_MS = 350;
const FADE_STEP_MS = 30;
const HISTORY_LIMIT = 50;
const RESTART_AFTER_SECONDS = 4;

export interface EngineState {
  index: number;
  playing: boolean;
  time: number;
  duration: number;
  loading: boolean;
  error: string;
}

// The parts of an audio element the engine uses.
export interface AudioLike {
  src: string;
  preload: string;
  volume: number;
  currentTime: number;
  duration: number;
  play(): Promise<void>;
  pause(): void;
  addEventListener(type: string, listener: () => void): void;
}

// What the engine needs of the page; the page's own by default, a test's own in tests.
export interface EngineHost {
  createAudio(): AudioLike;
  // Element → analyser → output, made once; none where the page cannot analyse sound.
  createGraph(audio: AudioLike): { resume(): Promise<void>; analyser: AnalyserNode } | null;
  fetchTrack(src: string): Promise<string>;
  random(): number;
  now(): number;
  every(ms: number, step: () => void): () => void;
  // Calls the handler once on the next pointer or key press anywhere; answers its removal.
  onNextGesture(handler: (target: EventTarget | null) => void): () => void;
}

const pageHost: EngineHost = {
  createAudio: () => new Audio(),
  createGraph: (audio) => {
    if (typeof AudioContext !== "function") return null;
    const context = new AudioContext();
    const analyser = context.createAnalyser();
    analyser.fftSize = 128;
    analyser.smoothingTimeConstant = 0.82;
    context.createMediaElementSource(audio as HTMLAudioElement).connect(analyser);
    analyser.connect(context.destination);
    return { resume: () => context.resume(), analyser };
  },
  fetchTrack: async (src) => {
    const answer = await fetch(src);
    if (!answer.ok) throw new Error(`track ${answer.status}`);
    return URL.createObjectURL(await answer.blob());
  },
  random: Math.random,
  now: () => performance.now(),
  every: (ms, step) => {
    const timer = setInterval(step, ms);
    return () => clearInterval(timer);
  },
  onNextGesture: (handler) => {
    const listener = (event: Event) => {
      remove();
      handler(event.target);
    };
    const remove = () => {
      document.removeEventListener("pointerdown", listener, true);
      document.removeEventListener("keydown", listener, true);
    };
    document.addEventListener("pointerdown", listener, true);
    document.addEventListener("keydown", listener, true);
    return remove;
  },
};

// A press inside the player or on the title bar's music button is a command of its own.
function insidePlayer(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest(".music-player, .window-music") !== null;
}

// The launcher radio: plays the tracks it is given in order or shuffled, with fades between
// them, a history for "previous" and a pause while the game runs.
export class MusicEngine {
  private state: EngineState;
  private readonly listeners = new Set<(state: EngineState) => void>();
  private audio: AudioLike | null = null;
  private graph: { resume(): Promise<void>; analyser: AnalyserNode } | null = null;
  private graphMade = false;
  private readonly fetched = new Map<string, string>();
  private upcoming: number[] = [];
  private history: number[] = [];
  private stopFade: (() => void) | null = null;
  private gain = 1;
  private volume = 0.05;
  private muted = false;
  private shuffle = true;
  private repeat: Music["repeat"] = "all";
  private suspended = false;
  private removeGesture: (() => void) | null = null;
  onUserStart: (() => void) | null = null;

  constructor(
    readonly tracks: readonly Track[] = TRACKS,
    private readonly host: EngineHost = pageHost,
  ) {
    this.state = { index: Math.floor(host.random() * tracks.length), playing: false, time: 0, duration: 0, loading: false, error: "" };
  }

  get suspendedByGame(): boolean {
    return this.suspended;
  }

  get analyser(): AnalyserNode | null {
    return this.graph?.analyser ?? null;
  }

  subscribe(listener: (state: EngineState) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  getState(): EngineState {
    return this.state;
  }

  configure(music: Pick<Music, "volume" | "muted" | "shuffle" | "repeat">): void {
    this.volume = music.volume / 100;
    this.muted = music.muted;
    if (music.shuffle !== this.shuffle) this.upcoming = [];
    this.shuffle = music.shuffle;
    this.repeat = music.repeat;
    this.applyVolume();
  }

  resume(): void {
    if (this.tracks.length === 0) return;
    const audio = this.audio;
    if (!audio || !audio.src) {
      this.load(this.state.index, true);
      return;
    }
    if (!this.graphMade) {
      this.graphMade = true;
      this.graph = this.host.createGraph(audio);
    }
    const started = this.graph ? this.graph.resume().catch(() => undefined) : Promise.resolve();
    this.gain = 0;
    this.applyVolume();
    started
      .then(() => audio.play())
      .then(
        () => {
          this.suspended = false;
          this.publish({ playing: true });
          this.fadeTo(1, FADE_MS);
        },
        (failure: unknown) => {
          if (failure instanceof Error && failure.name === "NotAllowedError") this.resumeOnNextGesture();
          else this.publish({ error: PLAY_FAILED });
        },
      );
  }

  pause(fade = true): void {
    this.removeGesture?.();
    this.removeGesture = null;
    this.publish({ playing: false });
    this.fadeTo(0, fade ? FADE_MS : 0, () => {
      if (!this.state.playing) this.audio?.pause();
    });
  }

  toggle(): void {
    if (this.state.playing) {
      this.pause();
      return;
    }
    this.onUserStart?.();
    this.resume();
  }

  play(index: number): void {
    this.onUserStart?.();
    if (index === this.state.index && this.audio?.src) {
      this.resume();
      return;
    }
    if (this.state.playing) this.fadeTo(0, SWITCH_FADE_MS);
    this.remember(this.state.index);
    this.upcoming = this.upcoming.filter((entry) => entry !== index);
    this.load(index, true);
  }

  next(automatic = false): void {
    if (this.tracks.length === 0) return;
    const playAfter = this.state.playing || automatic;
    if (this.state.playing && !automatic) this.fadeTo(0, SWITCH_FADE_MS);
    this.remember(this.state.index);
    if (this.upcoming.length === 0) this.upcoming = this.order();
    this.load(this.upcoming.shift() ?? this.state.index, playAfter);
  }

  previous(): void {
    if (this.tracks.length === 0) return;
    if (this.state.time > RESTART_AFTER_SECONDS) {
      this.seek(0);
      return;
    }
    const count = this.tracks.length;
    const target = this.history.pop() ?? (this.state.index - 1 + count) % count;
    const wasPlaying = this.state.playing;
    if (wasPlaying) this.fadeTo(0, SWITCH_FADE_MS);
    this.upcoming.unshift(this.state.index);
    this.load(target, wasPlaying);
  }

  seek(seconds: number): void {
    const known = this.state.duration > 0;
    const time = Math.max(0, known ? Math.min(seconds, this.state.duration) : seconds);
    if (this.audio) this.audio.currentTime = time;
    this.publish({ time });
  }

  gameRunning(running: boolean): void {
    if (running && this.state.playing) {
      this.suspended = true;
      this.pause();
    } else if (!running && this.suspended) {
      this.suspended = false;
      this.resume();
    }
  }

  clearError(): void {
    this.publish({ error: "" });
  }

  stop(): void {
    this.pause(false);
  }

  private publish(change: Partial<EngineState>): void {
    this.state = { ...this.state, ...change };
    for (const listener of this.listeners) listener(this.state);
  }

  private applyVolume(): void {
    if (this.audio) this.audio.volume = this.muted ? 0 : Math.min(1, this.volume * this.gain);
  }

  // Moves the gain to the target, linearly in time, in steps of 30 ms; a new fade replaces a
  // running one.
  private fadeTo(target: number, ms: number, done?: () => void): void {
    this.stopFade?.();
    this.stopFade = null;
    if (ms <= 0) {
      this.gain = target;
      this.applyVolume();
      done?.();
      return;
    }
    const from = this.gain;
    const start = this.host.now();
    const stop = this.host.every(FADE_STEP_MS, () => {
      const progress = Math.min(1, (this.host.now() - start) / ms);
      this.gain = from + (target - from) * progress;
      this.applyVolume();
      if (progress < 1) return;
      stop();
      if (this.stopFade === stop) this.stopFade = null;
      done?.();
    });
    this.stopFade = stop;
  }

  private remember(index: number): void {
    this.history.push(index);
    if (this.history.length > HISTORY_LIMIT) this.history.shift();
  }

  // Every index but the current one: shuffled, or in list order after the current one.
  private order(): number[] {
    const count = this.tracks.length;
    const current = this.state.index;
    const others = Array.from({ length: count - 1 }, (_, step) => (current + 1 + step) % count);
    if (!this.shuffle) return others;
    for (let last = others.length - 1; last > 0; last--) {
      const pick = Math.floor(this.host.random() * (last + 1));
      [others[last], others[pick]] = [others[pick], others[last]];
    }
    return others;
  }

  private element(): AudioLike {
    if (this.audio) return this.audio;
    const audio = this.host.createAudio();
    audio.preload = "auto";
    audio.addEventListener("timeupdate", () => this.publish({ time: audio.currentTime }));
    audio.addEventListener("durationchange", () => this.publish({ duration: Number.isFinite(audio.duration) ? audio.duration : 0 }));
    audio.addEventListener("ended", () => {
      if (this.repeat === "one") {
        audio.currentTime = 0;
        this.resume();
      } else {
        this.next(true);
      }
    });
    audio.addEventListener("error", () => {
      if (audio.src) this.publish({ error: PLAY_FAILED, playing: false, loading: false });
    });
    this.audio = audio;
    return audio;
  }

  private async load(index: number, play: boolean): Promise<void> {
    const track = this.tracks[index];
    const audio = this.element();
    this.publish({ index, loading: true, error: "", time: 0, duration: 0 });
    let address = this.fetched.get(track.id);
    if (address === undefined) {
      address = await this.host.fetchTrack(track.src).catch(() => track.src);
      this.fetched.set(track.id, address);
    }
    if (this.state.index !== index) return;
    audio.src = address;
    this.publish({ loading: false });
    if (play) this.resume();
  }

  private resumeOnNextGesture(): void {
    this.removeGesture?.();
    this.removeGesture = this.host.onNextGesture((target) => {
      this.removeGesture = null;
      if (!insidePlayer(target)) this.resume();
    });
  }
}

export const musicEngine = new MusicEngine();
