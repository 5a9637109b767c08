// Translations of NATIVE_SOURCE_TEXTS (./source.ts), entry for entry.
export const en: readonly string[] = [
  /* 0 */ "The {name} command is not available in this build yet.",
  /* 1 */ "Another operation or the game is running.",
  /* 2 */ "ZenvarLauncher is already open with this data folder. Close the other window.",
  /* 3 */ "The core closed without answering.",
];
