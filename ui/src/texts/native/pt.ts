// Translations of NATIVE_SOURCE_TEXTS (./source.ts), entry for entry.
export const pt: readonly string[] = [
  /* 0 */ "O comando {name} ainda não está disponível nesta compilação.",
];
