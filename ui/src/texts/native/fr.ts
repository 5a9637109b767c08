// Translations of NATIVE_SOURCE_TEXTS (./source.ts), entry for entry.
export const fr: readonly string[] = [
  /* 0 */ "La commande {name} n’est pas encore disponible dans cette version du launcher.",
  /* 1 */ "Une autre opération ou le jeu est en cours.",
  /* 2 */ "ZenvarLauncher est déjà ouvert avec ce dossier de données. Ferme l’autre fenêtre.",
  /* 3 */ "Le noyau s’est arrêté sans répondre.",
];
