// Translations of NATIVE_SOURCE_TEXTS (./source.ts), entry for entry.
export const fr: readonly string[] = [];
