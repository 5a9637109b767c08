import { useEffect, useState } from "preact/hooks";

import { afterNextFrame } from "./startup_marks";

let firstFrameShown = false;

// Whether the parts of a screen that are beside or below its main content may be drawn. The
// window's first frame leaves them out, which spares it their styles, layout and paint; they come
// in the frame after it. Once that frame is on the screen, every screen draws them at once.
export function useSecondaryParts(): boolean {
  const [shown, setShown] = useState(firstFrameShown);
  useEffect(() => {
    if (shown) return;
    return afterNextFrame(() => {
      firstFrameShown = true;
      setShown(true);
    });
  }, []);
  return shown;
}
