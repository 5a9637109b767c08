// Translations of NATIVE_SOURCE_TEXTS (./source.ts), entry for entry.
export const pt: readonly string[] = [
  /* 0 */ "O comando {name} ainda não está disponível nesta compilação.",
  /* 1 */ "Outra operação ou o jogo está em andamento.",
  /* 2 */ "O ZenvarLauncher já está aberto com esta pasta de dados. Feche a outra janela.",
  /* 3 */ "O núcleo foi encerrado sem responder.",
];
