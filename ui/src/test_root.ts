// Tests only: the element a test file's tests render into.
import { render } from "preact";
import { afterEach, beforeEach } from "vitest";

export let root: HTMLElement;

// A fresh root in the document for each test; after the test, whatever was rendered into it is
// unmounted, the root removed, and then `after` runs (the file's own clean-up, such as taking the
// native side's stand-in away, which the unmounted views no longer reach).
export function renderRootForEachTest(after?: () => void): void {
  beforeEach(() => {
    root = document.body.appendChild(document.createElement("div"));
  });
  afterEach(() => {
    render(null, root);
    root.remove();
    after?.();
  });
}
