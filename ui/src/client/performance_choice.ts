import { readEditions, selectedEdition } from "./editions";

// The question whether an edition gets its performance mods, asked before the first play,
// install or join of an edition that has no answer yet. The prompt that asks it registers
// itself here while it is mounted.

export interface PerformanceQuestion {
  version: string;
  complete: (goOn: boolean) => void;
}

type Asker = (question: PerformanceQuestion) => void;

let asker: Asker | null = null;
let declinedHandled = false;

export function registerPerformanceAsker(ask: Asker): () => void {
  asker = ask;
  return () => {
    if (asker === ask) asker = null;
  };
}

// The list of editions installed without the mods is offered once per page life.
export const declinedListHandled = () => declinedHandled;
export const markDeclinedListHandled = () => {
  declinedHandled = true;
};

// Resolves with whether the launch may go on: at once when nothing is to be asked, else with
// the player's answer (closing the question stops it).
export async function ensurePerformanceChoice(): Promise<boolean> {
  const edition = selectedEdition(await readEditions().catch(() => null));
  const ask = asker;
  if (!edition || !edition.ready || (edition.performance ?? null) !== null || !ask) return true;
  return new Promise<boolean>((resolve) => ask({ version: edition.minecraft, complete: resolve }));
}
