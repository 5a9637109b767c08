// Translations of NATIVE_SOURCE_TEXTS (./source.ts), entry for entry.
export const hi: readonly string[] = [
  /* 0 */ "{name} कमांड इस बिल्ड में अभी उपलब्ध नहीं है।",
];
