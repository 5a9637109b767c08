// Translations of NATIVE_SOURCE_TEXTS (./source.ts), entry for entry.
export const es: readonly string[] = [
  /* 0 */ "El comando {name} aún no está disponible en esta compilación.",
];
