// Translations of NATIVE_SOURCE_TEXTS (./source.ts), entry for entry.
export const ru: readonly string[] = [
  /* 0 */ "Команда {name} в этой сборке пока недоступна.",
  /* 1 */ "Выполняется другая операция или запущена игра.",
  /* 2 */ "ZenvarLauncher уже открыт с этой папкой данных. Закройте другое окно.",
  /* 3 */ "Ядро завершило работу, не ответив.",
];
