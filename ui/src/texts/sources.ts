import { NATIVE_SOURCE_TEXTS } from "./native/source";
import { NATIVE_TEMPLATES } from "./native_templates";
import { SOURCE_TEXTS } from "./source";

// Every source text: the interface's own, the native status texts it tries first, and the
// native side's other texts. Every catalog translates each of them, keyed by the text.
export const ALL_SOURCE_TEXTS: readonly string[] = [...SOURCE_TEXTS, ...NATIVE_TEMPLATES, ...NATIVE_SOURCE_TEXTS];
