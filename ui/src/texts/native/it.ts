// Translations of NATIVE_SOURCE_TEXTS (./source.ts), entry for entry.
export const it: readonly string[] = [
  /* 0 */ "Il comando {name} non è ancora disponibile in questa build.",
];
