// Translations of NATIVE_SOURCE_TEXTS (./source.ts), entry for entry.
export const en: readonly string[] = [
  /* 0 */ "The {name} command is not available in this build yet.",
];
