// Translations of NATIVE_SOURCE_TEXTS (./source.ts), entry for entry.
export const es: readonly string[] = [
  /* 0 */ "El comando {name} aún no está disponible en esta compilación.",
  /* 1 */ "Hay otra operación o el juego en curso.",
  /* 2 */ "ZenvarLauncher ya está abierto con esta carpeta de datos. Cierra la otra ventana.",
  /* 3 */ "El núcleo se cerró sin responder.",
];
