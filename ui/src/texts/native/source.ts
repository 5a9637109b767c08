// Turkish texts that the native side sends and the interface's own table does not hold yet, each
// translated in the language files beside this one at the same position. An entry with
// placeholders ("{name}") is a template: a native text matching it is translated with the
// matched parts filled in unchanged.
export const NATIVE_SOURCE_TEXTS: readonly string[] = [
  /* 0 */ "{name} komutu bu derlemede henüz kullanılamıyor.",
  /* 1 */ "Başka bir işlem veya oyun çalışıyor.",
  /* 2 */ "ZenvarLauncher bu veri klasörüyle zaten açık. Diğer pencereyi kapatın.",
  /* 3 */ "Çekirdek yanıt vermeden kapandı.",
];
