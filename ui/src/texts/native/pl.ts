// Translations of NATIVE_SOURCE_TEXTS (./source.ts), entry for entry.
export const pl: readonly string[] = [
  /* 0 */ "Polecenie {name} nie jest jeszcze dostępne w tej kompilacji.",
  /* 1 */ "Trwa inna operacja lub gra.",
  /* 2 */ "ZenvarLauncher jest już otwarty z tym folderem danych. Zamknij drugie okno.",
  /* 3 */ "Rdzeń zamknął się bez odpowiedzi.",
];
