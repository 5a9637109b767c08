// Translations of NATIVE_SOURCE_TEXTS (./source.ts), entry for entry.
export const de: readonly string[] = [
  /* 0 */ "Der Befehl {name} ist in diesem Build noch nicht verfügbar.",
  /* 1 */ "Ein anderer Vorgang oder das Spiel läuft gerade.",
  /* 2 */ "ZenvarLauncher ist mit diesem Datenordner bereits geöffnet. Schließe das andere Fenster.",
  /* 3 */ "Der Kern wurde beendet, ohne zu antworten.",
];
