// Translations of NATIVE_SOURCE_TEXTS (./source.ts), entry for entry.
export const ru: readonly string[] = [
  /* 0 */ "Команда {name} в этой сборке пока недоступна.",
];
