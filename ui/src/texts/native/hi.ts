// Translations of NATIVE_SOURCE_TEXTS (./source.ts), entry for entry.
export const hi: readonly string[] = [
  /* 0 */ "{name} कमांड इस बिल्ड में अभी उपलब्ध नहीं है।",
  /* 1 */ "कोई दूसरी कार्रवाई या गेम चल रहा है।",
  /* 2 */ "ZenvarLauncher इस डेटा फ़ोल्डर के साथ पहले से खुला है। दूसरी विंडो बंद करें।",
  /* 3 */ "कोर बिना जवाब दिए बंद हो गया।",
];
