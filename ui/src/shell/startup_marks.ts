// The moments of the page's start, marked once each on its performance timeline as
// "zenvar:<name>": the window's start-up benchmark reads them beside the program's own.
export function markStartup(name: string): void {
  const mark = `zenvar:${name}`;
  if (performance.getEntriesByName(mark).length === 0) performance.mark(mark);
}

// Marks the moment the frame drawn after this call is on the screen: at the start of the frame
// after it, as the window's reactions benchmark counts a frame shown.
export function markStartupWhenDrawn(name: string): void {
  requestAnimationFrame(() => requestAnimationFrame(() => markStartup(name)));
}

// Runs a task once the next frame has been drawn, for work that must not hold that frame back;
// answers a function that cancels it.
export function afterNextFrame(task: () => void): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const frame = requestAnimationFrame(() => {
    timer = setTimeout(task, 0);
  });
  return () => {
    cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
}
