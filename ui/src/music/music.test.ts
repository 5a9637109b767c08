// @vitest-environment happy-dom
import { describe, expect, it } from "vitest";

import { decideHandOff, INITIAL_HAND_OFF, SPOTIFY_OFFLINE, type HandOffState } from "./hand_off";
import { MusicEngine, type AudioLike, type EngineHost } from "./music_engine";
import { clockTime } from "./SeekBar";
import { SpotifySync, type SyncHost } from "./spotify_sync";
import type { NowPlaying } from "./now_playing";

// A clock and timers the test moves by hand.
class ManualTime {
  now = 0;
  private timers: { at: number; step: () => void; id: number }[] = [];
  private next = 0;
  later(ms: number, step: () => void): () => void {
    const id = ++this.next;
    this.timers.push({ at: this.now + ms, step, id });
    return () => (this.timers = this.timers.filter((timer) => timer.id !== id));
  }
  every(ms: number, step: () => void): () => void {
    let cancel = () => undefined as void;
    const again = () => {
      cancel = this.later(ms, () => {
        again();
        step();
      });
    };
    again();
    return () => cancel();
  }
  pending(): number[] {
    return this.timers.map((timer) => timer.at - this.now);
  }
  async advance(ms: number): Promise<void> {
    const end = this.now + ms;
    for (;;) {
      const due = this.timers.filter((timer) => timer.at <= end).sort((a, b) => a.at - b.at)[0];
      if (!due) break;
      this.timers = this.timers.filter((timer) => timer !== due);
      this.now = due.at;
      due.step();
      await settle();
    }
    this.now = end;
    await settle();
  }
}

const settle = async () => {
  for (let round = 0; round < 10; round++) await Promise.resolve();
};

class FakeAudio implements AudioLike {
  src = "";
  preload = "";
  volume = 1;
  currentTime = 0;
  duration = NaN;
  paused = true;
  refuse: Error | null = null;
  private listeners = new Map<string, (() => void)[]>();
  play(): Promise<void> {
    if (this.refuse) return Promise.reject(this.refuse);
    this.paused = false;
    return Promise.resolve();
  }
  pause(): void {
    this.paused = true;
  }
  addEventListener(type: string, listener: () => void): void {
    this.listeners.set(type, [...(this.listeners.get(type) ?? []), listener]);
  }
  emit(type: string): void {
    for (const listener of this.listeners.get(type) ?? []) listener();
  }
}

function engineWith(count: number, randoms: number[] = [0]) {
  const time = new ManualTime();
  const audio = new FakeAudio();
  let gesture: ((target: EventTarget | null) => void) | null = null;
  const host: EngineHost = {
    createAudio: () => audio,
    createGraph: () => null,
    fetchTrack: async (src) => `blob:${src}`,
    random: () => randoms.shift() ?? 0,
    now: () => time.now,
    every: (ms, step) => time.every(ms, step),
    onNextGesture: (handler) => {
      gesture = handler;
      return () => (gesture = null);
    },
  };
  const tracks = Array.from({ length: count }, (_, index) => ({ id: `t${index}`, title: `Track ${index}`, src: `/t${index}.ogg`, hue: [1, 2] as const }));
  const engine = new MusicEngine(tracks, host);
  return { engine, audio, time, gesture: () => gesture };
}

describe("the hand-off between the radio and Spotify", () => {
  const playing = (track: string, remainingMs = 60_000) => ({ online: true, playing: true, track, remainingMs });
  const state = (change: Partial<HandOffState>): HandOffState => ({ ...INITIAL_HAND_OFF, ...change });
  const cases: [string, HandOffState, Parameters<typeof decideHandOff>[1], boolean, Partial<HandOffState>, string | null][] = [
    ["Spotify gone while the radio was held resumes it", state({ held: true, active: true }), SPOTIFY_OFFLINE, false, INITIAL_HAND_OFF, "resume"],
    ["Spotify gone while the radio plays changes nothing", state({ held: true }), SPOTIFY_OFFLINE, true, INITIAL_HAND_OFF, null],
    ["Spotify starting while the radio plays holds it", state({}), playing("a"), true, { held: true, active: true, track: "a" }, "playing"],
    ["the track the player chose to play over is tolerated", state({ override: "a" }), playing("a"), true, { override: "a" }, null],
    ["a track following on its own in the last 8 s is tolerated", state({ override: "a", remainingMs: 7_000 }), playing("b"), true, { override: "b" }, null],
    ["a skip earlier stops the radio", state({ override: "a", remainingMs: 30_000 }), playing("b"), true, { held: true, override: null }, "changed"],
    ["the track playing when the player started the radio becomes tolerated", state({ awaitingOverride: true }), playing("c"), true, { override: "c", awaitingOverride: false }, null],
    ["Spotify paused keeps the radio held and forgets the tolerated track", state({ held: true, override: "a", awaitingOverride: true }), { online: true, playing: false, track: "a", remainingMs: 5 }, false, { held: true, override: null, awaitingOverride: false, active: false }, null],
    ["Spotify playing while the radio is silent changes nothing", state({}), playing("a"), false, { held: false, active: true }, null],
  ];
  it.each(cases)("%s", (_, before, spotify, radioPlaying, expected, action) => {
    const decided = decideHandOff(before, spotify, radioPlaying);
    expect(decided.action).toBe(action);
    expect(decided.state).toMatchObject(expected);
  });
});

const record = (title: string, change: Partial<NowPlaying> = {}): NowPlaying => ({
  title,
  artists: "Ayna",
  album: "",
  image: null,
  url: `https://open.spotify.com/track/${title}`,
  duration_ms: 200_000,
  progress_ms: 10_000,
  is_playing: true,
  shuffle: false,
  device: "Masaüstü",
  volume: 40,
  ...change,
});

// The music service as the sync sees it: answers the test sets, and the requests it got.
function syncWith(radioPlaying = false) {
  const time = new ManualTime();
  const answers: { status: () => unknown; now: () => unknown } = {
    status: () => ({ connected: true, name: "Ayna", redirect_uri: "" }),
    now: () => null,
  };
  const requests: string[] = [];
  const radio = { playing: radioPlaying, resumed: 0, paused: 0 };
  const engine = {
    getState: () => ({ index: 0, playing: radio.playing, time: 0, duration: 0, loading: false, error: "" }),
    resume: () => {
      radio.resumed++;
      radio.playing = true;
    },
    pause: () => {
      radio.paused++;
      radio.playing = false;
    },
    onUserStart: null as (() => void) | null,
  };
  const host: SyncHost = {
    invoke: async <T,>(command: string) => {
      requests.push(command);
      const answer = command === "spotify_status" ? answers.status() : answers.now();
      if (answer instanceof Error) throw answer;
      return answer as T;
    },
    now: () => time.now,
    later: (ms, step) => time.later(ms, step),
  };
  const sync = new SpotifySync(engine, host);
  return { sync, time, answers, requests, radio, engine };
}

describe("following Spotify", () => {
  it("does not start the radio at launch while Spotify plays, and shows why", async () => {
    const { sync, answers, radio } = syncWith();
    answers.now = () => record("a");
    sync.start();
    let started = false;
    await sync.startUnlessPlaying(() => (started = true));
    expect(started).toBe(false);
    expect(sync.getSnapshot().notice?.reason).toBe("playing");
    expect(sync.getHandOff().held).toBe(true);
    expect(radio.resumed).toBe(0);
  });

  it("gives up waiting for Spotify after 2.5 s and starts the radio", async () => {
    const { sync, time, answers } = syncWith();
    answers.status = () => new Promise(() => undefined);
    sync.start();
    let started = false;
    const waiting = sync.startUnlessPlaying(() => (started = true));
    await time.advance(2_499);
    expect(started).toBe(false);
    await time.advance(1);
    await waiting;
    expect(started).toBe(true);
  });

  it("holds the radio while Spotify plays or pauses, and resumes it when Spotify goes silent", async () => {
    const { sync, time, answers, radio } = syncWith(true);
    answers.now = () => record("a");
    sync.start();
    await settle();
    expect(radio.paused).toBe(1);
    expect(sync.getSnapshot().notice?.reason).toBe("playing");
    answers.now = () => record("a", { is_playing: false });
    await time.advance(5_000);
    expect(radio.resumed).toBe(0);
    answers.now = () => null;
    await time.advance(5_000);
    expect(radio.resumed).toBe(1);
  });

  it("lets the player play the radio over Spotify, tolerates the next track at the end of it and stops for a skip", async () => {
    const { sync, time, answers, radio, engine } = syncWith(false);
    answers.now = () => record("a", { progress_ms: 150_000 });
    sync.start();
    await settle();
    radio.playing = true;
    engine.onUserStart!();
    await settle();
    expect(sync.getHandOff().override).toBe(sync.getSnapshot().now!.url);
    answers.now = () => record("a", { progress_ms: 195_000 });
    await time.advance(5_000);
    answers.now = () => record("b", { progress_ms: 1_000 });
    await time.advance(5_000);
    expect(radio.paused).toBe(0);
    answers.now = () => record("c", { progress_ms: 1_000 });
    await time.advance(5_000);
    expect(radio.paused).toBe(1);
    expect(sync.getSnapshot().notice?.reason).toBe("changed");
  });

  it("drops the shown track after three failed polls, slows down when limited and checks the sign-in when it is lost", async () => {
    const { sync, time, answers, requests } = syncWith();
    answers.now = () => record("a");
    sync.start();
    await settle();
    answers.now = () => new Error("Etkin bir Spotify cihazı yok. Spotify uygulamasını açıp bir şarkı başlat.");
    await time.advance(5_000);
    await time.advance(5_000);
    expect(sync.getSnapshot().now?.title).toBe("a");
    await time.advance(5_000);
    expect(sync.getSnapshot().now).toBeNull();
    expect(sync.getSnapshot().error).toContain("Etkin bir Spotify cihazı yok.");
    answers.now = () => new Error("Spotify çok fazla istek aldı; biraz bekle.");
    await time.advance(5_000);
    expect(time.pending()).toEqual([20_000]);
    answers.now = () => new Error("Spotify oturumu sona erdi. Yeniden bağlan.");
    answers.status = () => ({ connected: false, name: null, redirect_uri: "" });
    requests.length = 0;
    await time.advance(20_000);
    expect(requests).toEqual(["spotify_now_playing", "spotify_status"]);
    expect(sync.getSnapshot().connected).toBe(false);
    expect(time.pending()).toEqual([]);
  });

  it("drops the answer of a request overtaken by a newer one, and stays silent while blocked", async () => {
    const { sync, time, answers } = syncWith();
    const late: ((value: unknown) => void)[] = [];
    answers.now = () => new Promise((resolve) => late.push(resolve));
    sync.start();
    await settle();
    void sync.poll();
    await settle();
    late[1](record("new"));
    await settle();
    late[0](record("old"));
    await settle();
    expect(sync.getSnapshot().now?.title).toBe("new");
    sync.setBlocked(true);
    expect(time.pending()).toEqual([]);
    await time.advance(60_000);
    expect(late).toHaveLength(2);
    answers.now = () => record("again");
    sync.setBlocked(false);
    await settle();
    expect(sync.getSnapshot().now?.title).toBe("again");
  });

  it("polls nothing while the window rests and nothing plays, polls at once when the rest ends, and keeps following while the radio plays", async () => {
    const { sync, time, answers, requests, radio } = syncWith(false);
    answers.now = () => record("a", { is_playing: false });
    sync.start();
    await settle();
    sync.setResting(true);
    await time.advance(5_000);
    requests.length = 0;
    expect(time.pending()).toEqual([]);
    await time.advance(60_000);
    expect(requests).toEqual([]);
    sync.setResting(false);
    await settle();
    expect(requests).toEqual(["spotify_now_playing"]);
    expect(time.pending()).toEqual([5_000]);
    // The radio playing needs Spotify followed, rest or not: Spotify starting must stop it.
    radio.playing = true;
    sync.setResting(true);
    answers.now = () => record("b");
    await time.advance(5_000);
    expect(radio.paused).toBe(1);
    // Held for Spotify, the radio waits for Spotify to go silent, so the polls go on.
    expect(time.pending()).toEqual([5_000]);
  });

  it("retries a failed status after 30 s", async () => {
    const { sync, time, answers, requests } = syncWith();
    answers.status = () => new Error("Spotify girişi zaten sürüyor; tarayıcıyı kontrol et.");
    sync.start();
    await settle();
    expect(time.pending()).toEqual([30_000]);
    await time.advance(30_000);
    expect(requests).toEqual(["spotify_status", "spotify_status"]);
  });
});

describe("the launcher radio", () => {
  it("plays nothing without tracks", () => {
    const { engine, audio } = engineWith(0);
    engine.resume();
    engine.next();
    engine.previous();
    expect(audio.src).toBe("");
    expect(engine.getState().playing).toBe(false);
  });

  it("goes through the list in order from the current track, wrapping, or shuffled", async () => {
    const ordered = engineWith(4, [0.5]);
    ordered.engine.configure({ volume: 50, muted: false, shuffle: false, repeat: "all" });
    const order: number[] = [];
    for (let step = 0; step < 4; step++) {
      ordered.engine.next();
      await settle();
      order.push(ordered.engine.getState().index);
    }
    expect(order).toEqual([3, 0, 1, 2]);
    const shuffled = engineWith(4, [0, 0, 0, 0]);
    shuffled.engine.next();
    await settle();
    // Fisher–Yates over [1, 2, 3] with a source that always answers 0.
    expect(shuffled.engine.getState().index).toBe(2);
  });

  it("restarts a track after 4 s on previous and goes back in the history before", async () => {
    const { engine, audio } = engineWith(3);
    engine.configure({ volume: 50, muted: false, shuffle: false, repeat: "all" });
    engine.next();
    await settle();
    expect(engine.getState().index).toBe(1);
    audio.duration = 100;
    audio.emit("durationchange");
    audio.currentTime = 5;
    audio.emit("timeupdate");
    engine.previous();
    expect(engine.getState()).toMatchObject({ index: 1, time: 0 });
    engine.previous();
    await settle();
    expect(engine.getState().index).toBe(0);
    engine.next();
    await settle();
    expect(engine.getState().index).toBe(1);
  });

  it("fades in to the set volume, waits for a gesture when the page may not play yet, and pauses for the game", async () => {
    const { engine, audio, time, gesture } = engineWith(2);
    engine.configure({ volume: 40, muted: false, shuffle: false, repeat: "all" });
    const refusal = new Error("no gesture yet");
    refusal.name = "NotAllowedError";
    audio.refuse = refusal;
    engine.resume();
    await settle();
    expect(engine.getState().playing).toBe(false);
    const player = document.createElement("div");
    player.className = "music-player";
    audio.refuse = null;
    gesture()!(player);
    await settle();
    expect(engine.getState().playing).toBe(false);
    audio.refuse = refusal;
    engine.resume();
    await settle();
    audio.refuse = null;
    gesture()!(document.body);
    await settle();
    expect(engine.getState().playing).toBe(true);
    // Linear in time, in steps of 30 ms: 420 ms of 700 give 60 % of the volume.
    await time.advance(420);
    expect(audio.volume).toBeCloseTo(0.24, 5);
    await time.advance(300);
    expect(audio.volume).toBeCloseTo(0.4, 5);
    engine.gameRunning(true);
    expect(engine.suspendedByGame).toBe(true);
    await time.advance(720);
    expect(audio.paused).toBe(true);
    engine.gameRunning(false);
    await settle();
    expect(engine.getState().playing).toBe(true);
    expect(engine.suspendedByGame).toBe(false);
  });

  it("reports a track that cannot be played", async () => {
    const { engine, audio } = engineWith(1);
    engine.resume();
    await settle();
    audio.emit("error");
    expect(engine.getState()).toMatchObject({ error: "Parça çalınamadı.", playing: false, loading: false });
  });
});

describe("the player's clock", () => {
  it("writes positions as minutes and two-digit seconds", () => {
    expect([clockTime(0), clockTime(65.9), clockTime(-3), clockTime(NaN), clockTime(3600)]).toEqual(["0:00", "1:05", "0:00", "0:00", "60:00"]);
  });
});
