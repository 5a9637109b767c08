// Translations of NATIVE_SOURCE_TEXTS (./source.ts), entry for entry.
export const pl: readonly string[] = [
  /* 0 */ "Polecenie {name} nie jest jeszcze dostępne w tej kompilacji.",
];
