// Translations of NATIVE_SOURCE_TEXTS (./source.ts), entry for entry.
export const de: readonly string[] = [
  /* 0 */ "Der Befehl {name} ist in diesem Build noch nicht verfügbar.",
];
