import { errorText, invoke } from "../bridge";
import { SPOTIFY_NOT_CONNECTED, SPOTIFY_RATE_LIMITED, SPOTIFY_SESSION_ENDED } from "../texts/native_literals";
import { decideHandOff, INITIAL_HAND_OFF, SPOTIFY_OFFLINE, type HandOffAction, type HandOffState, type SpotifyPlayback } from "./hand_off";
import { musicEngine, type MusicEngine } from "./music_engine";
import { trackKey, type NowPlaying, type SpotifyStatus } from "./now_playing";

export const POLL_MS = 5_000;
export const STATUS_RETRY_MS = 30_000;
export const RATE_LIMITED_POLL_MS = 20_000;
export const FAILURES_BEFORE_DROP = 3;
export const START_WAIT_MS = 2_500;

export interface SpotifySnapshot {
  connected: boolean;
  now: NowPlaying | null;
  syncedAt: number;
  error: string;
  notice: { id: number; reason: Exclude<HandOffAction, "resume" | null> } | null;
}

export interface SyncHost {
  invoke: typeof invoke;
  now(): number;
  later(ms: number, step: () => void): () => void;
}

const pageHost: SyncHost = {
  invoke,
  now: () => performance.now(),
  later: (ms, step) => {
    const timer = setTimeout(step, ms);
    return () => clearTimeout(timer);
  },
};

type RadioEngine = Pick<MusicEngine, "getState" | "resume" | "pause" | "onUserStart">;

// Follows what plays on the player's Spotify account and hands the sound over between Spotify
// and the launcher radio. One timer at most is pending; answers of superseded requests are
// dropped.
export class SpotifySync {
  private snapshot: SpotifySnapshot = { connected: false, now: null, syncedAt: 0, error: "", notice: null };
  private readonly listeners = new Set<(snapshot: SpotifySnapshot) => void>();
  private handOff: HandOffState = INITIAL_HAND_OFF;
  private running = false;
  private blocked = false;
  // Whether the window rests, and whether a poll was left out for it (the next wake makes it).
  private resting = false;
  private sleeping = false;
  private generation = 0;
  private failures = 0;
  private noticeId = 0;
  private cancelTimer: (() => void) | null = null;
  private startup: Promise<void> | null = null;
  private startupSettled = false;

  constructor(
    private readonly engine: RadioEngine,
    private readonly host: SyncHost = pageHost,
  ) {}

  subscribe(listener: (snapshot: SpotifySnapshot) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  getSnapshot(): SpotifySnapshot {
    return this.snapshot;
  }

  getHandOff(): HandOffState {
    return this.handOff;
  }

  start(): void {
    if (this.running) return;
    this.running = true;
    this.engine.onUserStart = () => this.userStarted();
    this.startupSettled = false;
    this.startup = this.refresh().finally(() => (this.startupSettled = true));
  }

  stop(): void {
    this.running = false;
    this.cancel();
    this.engine.onUserStart = null;
  }

  setBlocked(blocked: boolean): void {
    if (blocked === this.blocked) return;
    this.blocked = blocked;
    if (blocked) this.cancel();
    else void this.poll();
  }

  // While the window rests the sync polls only when the sound depends on it: while the radio plays
  // (Spotify starting must stop it) or is held for Spotify (it resumes when Spotify goes silent).
  // The end of the rest polls at once.
  setResting(resting: boolean): void {
    this.resting = resting;
    if (!resting) this.wake();
  }

  private mayRest(): boolean {
    return this.resting && !this.engine.getState().playing && !this.handOff.held;
  }

  private wake(): void {
    if (!this.sleeping) return;
    this.sleeping = false;
    if (!this.running || this.blocked) return;
    if (this.snapshot.connected) void this.poll();
    else void this.refresh();
  }

  async refresh(): Promise<void> {
    const generation = this.nextRequest();
    let status: SpotifyStatus;
    try {
      status = await this.host.invoke("spotify_status", {});
    } catch {
      if (generation === this.generation) this.schedule(STATUS_RETRY_MS);
      return;
    }
    if (generation !== this.generation) return;
    this.failures = 0;
    if (status.connected) {
      this.publish({ connected: true, error: "" });
      await this.poll();
    } else {
      this.publish({ connected: false, now: null });
      this.applyHandOff(SPOTIFY_OFFLINE);
    }
  }

  async poll(): Promise<void> {
    if (!this.running || this.blocked || !this.snapshot.connected) return;
    const generation = this.nextRequest();
    let now: NowPlaying | null;
    try {
      now = await this.host.invoke("spotify_now_playing", {});
    } catch (failure) {
      if (generation === this.generation) await this.pollFailed(errorText(failure));
      return;
    }
    if (generation !== this.generation) return;
    this.publish({ now: now ?? null, syncedAt: this.host.now(), error: "" });
    this.failures = 0;
    this.applyHandOff(
      now
        ? { online: true, playing: now.is_playing, track: trackKey(now), remainingMs: Math.max(0, now.duration_ms - now.progress_ms) }
        : SPOTIFY_OFFLINE,
    );
    this.schedule(POLL_MS);
  }

  // The player starts the launcher radio: whatever Spotify plays now is played over.
  userStarted(): void {
    this.handOff = { ...this.handOff, held: false, override: null, awaitingOverride: this.handOff.active };
    if (this.snapshot.notice) this.publish({ notice: null });
    if (this.handOff.active) void this.poll();
    else this.wake();
  }

  // The player starts Spotify from its tab: the radio steps aside until Spotify goes silent.
  yieldToSpotify(): void {
    const playing = this.engine.getState().playing;
    if (playing) this.engine.pause();
    this.handOff = { ...this.handOff, held: this.handOff.held || playing, override: null, awaitingOverride: false };
  }

  // Starts the radio unless Spotify plays, waiting at most 2.5 s for Spotify's answer.
  async startUnlessPlaying(start: () => void): Promise<void> {
    const answer = this.startup && !this.startupSettled ? this.startup : this.poll();
    await new Promise<void>((settled) => {
      const cancel = this.host.later(START_WAIT_MS, settled);
      answer.finally(() => {
        cancel();
        settled();
      });
    });
    if (!this.handOff.active) {
      start();
      return;
    }
    this.handOff = { ...this.handOff, held: true };
    this.showNotice("playing");
  }

  clearError(): void {
    this.publish({ error: "" });
  }

  dismissNotice(): void {
    this.publish({ notice: null });
  }

  private async pollFailed(text: string): Promise<void> {
    if (text.includes(SPOTIFY_NOT_CONNECTED) || text.includes(SPOTIFY_SESSION_ENDED)) {
      await this.refresh();
      return;
    }
    this.publish({ error: text });
    if (text.includes(SPOTIFY_RATE_LIMITED)) {
      this.schedule(RATE_LIMITED_POLL_MS);
      return;
    }
    this.failures += 1;
    if (this.failures >= FAILURES_BEFORE_DROP) {
      this.publish({ now: null });
      this.applyHandOff(SPOTIFY_OFFLINE);
    }
    this.schedule(POLL_MS);
  }

  private applyHandOff(playback: SpotifyPlayback): void {
    const { state, action } = decideHandOff(this.handOff, playback, this.engine.getState().playing);
    this.handOff = state;
    if (action === "resume") this.engine.resume();
    else if (action === "playing" || action === "changed") {
      this.engine.pause();
      this.showNotice(action);
    }
  }

  private showNotice(reason: "playing" | "changed"): void {
    this.publish({ notice: { id: ++this.noticeId, reason } });
  }

  private nextRequest(): number {
    this.cancelTimer?.();
    this.cancelTimer = null;
    return ++this.generation;
  }

  // Pending work ends: the timer, and the answers of requests already sent.
  private cancel(): void {
    this.nextRequest();
  }

  private schedule(ms: number): void {
    this.cancelTimer?.();
    this.cancelTimer = null;
    if (this.mayRest()) {
      this.sleeping = true;
      return;
    }
    this.cancelTimer = this.host.later(ms, () => {
      this.cancelTimer = null;
      if (!this.running || this.blocked) return;
      if (this.snapshot.connected) void this.poll();
      else void this.refresh();
    });
  }

  private publish(change: Partial<SpotifySnapshot>): void {
    this.snapshot = { ...this.snapshot, ...change };
    for (const listener of this.listeners) listener(this.snapshot);
  }
}

export const spotifySync = new SpotifySync(musicEngine);
