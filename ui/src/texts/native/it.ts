// Translations of NATIVE_SOURCE_TEXTS (./source.ts), entry for entry.
export const it: readonly string[] = [
  /* 0 */ "Il comando {name} non è ancora disponibile in questa build.",
  /* 1 */ "È in corso un’altra operazione o il gioco.",
  /* 2 */ "ZenvarLauncher è già aperto con questa cartella dati. Chiudi l’altra finestra.",
  /* 3 */ "Il nucleo si è chiuso senza rispondere.",
];
