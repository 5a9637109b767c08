import { useEffect, useState } from "preact/hooks";

// An idle window rests: the page's endless animations and frame loops run only while someone can
// see them and has used the window lately. The window rests while the document is hidden (the
// window minimised or hidden), while it has no focus, and once nobody has touched it for IDLE_MS;
// any input, the focus coming back or the window showing again ends the rest at once.
//
// The rest is written on the document root as data-resting ("true" or "false"). Endless CSS
// animations are marked with data-endless as they start (their iteration count is "infinite"),
// so the style sheet pauses exactly those while resting; a finite one (a card rising into view, a
// toast) always plays to its end, even in a window nobody looks at.

export const IDLE_MS = 20_000;
export const ENDLESS_ATTRIBUTE = "data-endless";
export const RESTING_ATTRIBUTE = "data-resting";

const INPUT_EVENTS = ["pointermove", "pointerdown", "keydown", "wheel", "touchstart"] as const;

let resting = false;
const listeners = new Set<(resting: boolean) => void>();

export function isResting(): boolean {
  return resting;
}

// Calls the listener with every change of the rest; answers a function that removes it.
export function subscribeRest(listener: (resting: boolean) => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

// Whether the window rests, followed as it changes.
export function useResting(): boolean {
  const [value, setValue] = useState(resting);
  useEffect(() => {
    setValue(resting);
    return subscribeRest(setValue);
  }, []);
  return value;
}

function hasEndlessAnimation(style: CSSStyleDeclaration): boolean {
  return style.animationIterationCount.split(",").some((count) => count.trim() === "infinite");
}

function markEndless(target: EventTarget | null, pseudoElement: string): void {
  if (!(target instanceof Element) || target.hasAttribute(ENDLESS_ATTRIBUTE)) return;
  if (hasEndlessAnimation(getComputedStyle(target, pseudoElement || null))) target.setAttribute(ENDLESS_ATTRIBUTE, "");
}

// Marks every endless animation running now: a safety net for one whose start was not seen.
function markRunningEndless(doc: Document): void {
  for (const animation of doc.getAnimations?.() ?? []) {
    const effect = animation.effect as KeyframeEffect | null;
    if (effect?.target && effect.getComputedTiming().iterations === Infinity) effect.target.setAttribute(ENDLESS_ATTRIBUTE, "");
  }
}

// Follows the window from now on; answers a function that stops following it. The page starts it
// once, before its first render, so that it sees every animation start.
export function watchRest(doc: Document = document, win: Window = window): () => void {
  let lastInput = Date.now();
  let focused = doc.hasFocus();
  let idleTimer: ReturnType<typeof setTimeout> | undefined;

  const set = (next: boolean) => {
    if (next) markRunningEndless(doc);
    doc.documentElement.setAttribute(RESTING_ATTRIBUTE, String(next));
    if (next === resting) return;
    resting = next;
    for (const listener of [...listeners]) listener(next);
  };
  const update = () => set(doc.hidden || !focused || Date.now() - lastInput >= IDLE_MS);
  // One timer for the idle time, not one per input: when it fires early (input came meanwhile)
  // it waits for the rest of the time.
  const onIdleTimer = () => {
    const left = IDLE_MS - (Date.now() - lastInput);
    idleTimer = left > 0 ? setTimeout(onIdleTimer, left) : undefined;
    if (left <= 0) update();
  };
  const onInput = () => {
    lastInput = Date.now();
    idleTimer ??= setTimeout(onIdleTimer, IDLE_MS);
    if (resting) update();
  };
  const onFocus = () => {
    focused = true;
    onInput();
  };
  const onBlur = () => {
    focused = false;
    update();
  };
  const onVisibility = () => (doc.hidden ? update() : onInput());
  const onAnimationStart = (event: AnimationEvent) => markEndless(event.target, event.pseudoElement);

  for (const name of INPUT_EVENTS) win.addEventListener(name, onInput, { capture: true, passive: true });
  win.addEventListener("focus", onFocus);
  win.addEventListener("blur", onBlur);
  doc.addEventListener("visibilitychange", onVisibility);
  doc.addEventListener("animationstart", onAnimationStart, true);
  idleTimer = setTimeout(onIdleTimer, IDLE_MS);
  update();
  return () => {
    for (const name of INPUT_EVENTS) win.removeEventListener(name, onInput, { capture: true });
    win.removeEventListener("focus", onFocus);
    win.removeEventListener("blur", onBlur);
    doc.removeEventListener("visibilitychange", onVisibility);
    doc.removeEventListener("animationstart", onAnimationStart, true);
    clearTimeout(idleTimer);
  };
}
