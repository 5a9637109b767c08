// Every table at once, for the build's check and the tests (the interface itself loads each
// language on its own, ./tables.ts).
import { de } from "./de";
import { de as nativeDe } from "./native/de";
import { en } from "./en";
import { en as nativeEn } from "./native/en";
import { es } from "./es";
import { es as nativeEs } from "./native/es";
import { fr } from "./fr";
import { fr as nativeFr } from "./native/fr";
import { hi } from "./hi";
import { hi as nativeHi } from "./native/hi";
import { it } from "./it";
import { it as nativeIt } from "./native/it";
import { pl } from "./pl";
import { pl as nativePl } from "./native/pl";
import { pt } from "./pt";
import { pt as nativePt } from "./native/pt";
import { ru } from "./ru";
import { ru as nativeRu } from "./native/ru";
export { ALL_SOURCE_TEXTS } from "./sources";

export const EVERY_TABLE: Record<string, readonly string[]> = {
  en: [...en, ...nativeEn],
  de: [...de, ...nativeDe],
  es: [...es, ...nativeEs],
  pt: [...pt, ...nativePt],
  fr: [...fr, ...nativeFr],
  it: [...it, ...nativeIt],
  pl: [...pl, ...nativePl],
  hi: [...hi, ...nativeHi],
  ru: [...ru, ...nativeRu],
};
