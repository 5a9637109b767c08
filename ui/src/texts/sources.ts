import { NATIVE_SOURCE_TEXTS } from "./native/source";
import { SOURCE_TEXTS } from "./source";

// Every source text: the interface's own, then the native side's that it does not hold. A
// language's table translates both, in the same order.
export const ALL_SOURCE_TEXTS: readonly string[] = [...SOURCE_TEXTS, ...NATIVE_SOURCE_TEXTS];
