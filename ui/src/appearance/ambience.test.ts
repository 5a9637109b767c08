import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { DEFAULT_AMBIENCE } from "../preferences/preferences";
import { AmbienceEngine } from "./ambience";

// An audio context whose nodes accept every call and record the gains' targets.
function fakeContext() {
  const targets: [number, number][] = [];
  const param = () => ({ value: 0, setTargetAtTime: (value: number, _: number, constant: number) => targets.push([value, constant]), setValueAtTime() {}, exponentialRampToValueAtTime() {} });
  const node = (): Record<string, unknown> => {
    const made: Record<string, unknown> = { gain: param(), frequency: param(), Q: param(), pan: param(), start() {}, stop() {}, disconnect() {} };
    made.connect = (next: unknown) => next;
    return made;
  };
  const context = {
    currentTime: 0,
    sampleRate: 8,
    destination: {},
    resume: () => Promise.resolve(),
    createGain: node,
    createBiquadFilter: node,
    createBufferSource: node,
    createOscillator: node,
    createStereoPanner: node,
    createBuffer: (channels: number, length: number) => ({ getChannelData: () => new Float32Array(length * channels) }),
  };
  return { context: context as unknown as AudioContext, targets };
}

describe("the ambience engine", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("fails to play without audio synthesis and stays stopped", async () => {
    const engine = new AmbienceEngine(() => {
      throw new Error("Web Audio unavailable");
    });
    await expect(engine.play()).rejects.toThrow("Web Audio unavailable");
    expect(engine.playing).toBe(false);
  });

  it("fades in to the volume, follows changes while playing and ignores them while stopped", async () => {
    const { context, targets } = fakeContext();
    const engine = new AmbienceEngine(() => context, () => 0.5);
    const heard = vi.fn();
    engine.subscribe(heard);
    engine.configure({ ...DEFAULT_AMBIENCE, volume: 80 });
    expect(targets).toEqual([]);
    await engine.play();
    expect(engine.playing).toBe(true);
    expect(heard).toHaveBeenCalledTimes(1);
    expect(targets.at(-1)).toEqual([0.8 * 0.7, 0.6]);
    engine.configure({ ...DEFAULT_AMBIENCE, volume: 40, fire: 50 });
    expect(targets).toContainEqual([0.4 * 0.7, 0.15]);
    expect(targets).toContainEqual([0.5, 0.2]);
    engine.stop();
    expect(engine.playing).toBe(false);
    expect(targets.at(-1)).toEqual([0.0001, 0.5]);
  });

  it("stops by itself three minutes after play without looping, unless looping is switched on", async () => {
    const { context } = fakeContext();
    const engine = new AmbienceEngine(() => context, () => 0.5);
    engine.configure({ ...DEFAULT_AMBIENCE, looped: false });
    await engine.play();
    vi.advanceTimersByTime(100_000);
    engine.configure({ ...DEFAULT_AMBIENCE, looped: true });
    vi.advanceTimersByTime(100_000);
    expect(engine.playing).toBe(true);
    engine.configure({ ...DEFAULT_AMBIENCE, looped: false });
    vi.advanceTimersByTime(179_000);
    expect(engine.playing).toBe(true);
    vi.advanceTimersByTime(1_000);
    expect(engine.playing).toBe(false);
  });
});
