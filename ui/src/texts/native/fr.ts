// Translations of NATIVE_SOURCE_TEXTS (./source.ts), entry for entry.
export const fr: readonly string[] = [
  /* 0 */ "La commande {name} n’est pas encore disponible dans cette version du launcher.",
];
