// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { ENDLESS_ATTRIBUTE, IDLE_MS, isResting, subscribeRest, watchRest } from "./rest";

const root = () => document.documentElement.getAttribute("data-resting");

function setHidden(hidden: boolean) {
  Object.defineProperty(document, "hidden", { configurable: true, get: () => hidden });
  document.dispatchEvent(new Event("visibilitychange"));
}

describe("the rest of an idle window", () => {
  let stop: () => void;
  let changes: boolean[];
  let unsubscribe: () => void;

  beforeEach(() => {
    vi.useFakeTimers();
    vi.spyOn(document, "hasFocus").mockReturnValue(true);
    setHidden(false);
    stop = watchRest();
    changes = [];
    unsubscribe = subscribeRest((resting) => changes.push(resting));
  });

  afterEach(() => {
    stop();
    unsubscribe();
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it("comes after 20 s without input, each input counting from anew, and ends at the next input", () => {
    expect([isResting(), root()]).toEqual([false, "false"]);
    vi.advanceTimersByTime(12_000);
    window.dispatchEvent(new Event("pointermove"));
    vi.advanceTimersByTime(IDLE_MS - 1);
    expect(isResting()).toBe(false);
    vi.advanceTimersByTime(1);
    expect([isResting(), root()]).toEqual([true, "true"]);
    window.dispatchEvent(new Event("keydown"));
    expect([isResting(), root()]).toEqual([false, "false"]);
    expect(changes).toEqual([true, false]);
    // The idle time starts again with that input.
    vi.advanceTimersByTime(IDLE_MS);
    expect(isResting()).toBe(true);
  });

  it("comes at once when the window loses the focus or is hidden, and ends when it is back", () => {
    window.dispatchEvent(new Event("blur"));
    expect(isResting()).toBe(true);
    window.dispatchEvent(new Event("pointermove"));  // the pointer passing over an unfocused window
    expect(isResting()).toBe(true);
    window.dispatchEvent(new Event("focus"));
    expect(isResting()).toBe(false);
    setHidden(true);
    expect(isResting()).toBe(true);
    setHidden(false);
    expect(isResting()).toBe(false);
    expect(changes).toEqual([true, false, true, false]);
  });

  it("marks the endless animations as they start and leaves the finite ones alone", () => {
    const endless = document.body.appendChild(document.createElement("i"));
    endless.style.setProperty("animation-iteration-count", "1, infinite");
    const finite = document.body.appendChild(document.createElement("i"));
    finite.style.setProperty("animation-iteration-count", "1");
    for (const element of [endless, finite]) element.dispatchEvent(new Event("animationstart", { bubbles: true }));
    expect(endless.hasAttribute(ENDLESS_ATTRIBUTE)).toBe(true);
    expect(finite.hasAttribute(ENDLESS_ATTRIBUTE)).toBe(false);
    endless.remove();
    finite.remove();
  });
});
