import { markText, translate } from "../texts/translate";

// The names of the platforms' categories in the display language. Modrinth names a category by its
// slug ("worldgen", "game-mechanics"); CurseForge by an English name ("World Gen", "Utility & QoL"),
// taken here in the same written form ("world-gen", "utility-and-qol"). Both lead to one text.
const CATEGORY_TEXTS: Record<string, string> = {
  adventure: markText("Macera"),
  "adventure-and-rpg": markText("Macera ve RPG"),
  cursed: markText("Tuhaf"),
  decoration: markText("Dekorasyon"),
  economy: markText("Ekonomi"),
  equipment: markText("Ekipman"),
  "armor-tools-and-weapons": markText("Ekipman"),
  food: markText("Yiyecek"),
  "game-mechanics": markText("Oyun mekanikleri"),
  magic: markText("Büyü"),
  management: markText("Yönetim"),
  minigame: markText("Mini oyun"),
  "mini-game": markText("Mini oyun"),
  mobs: markText("Yaratıklar"),
  optimization: markText("Optimizasyon"),
  performance: markText("Optimizasyon"),
  social: markText("Sosyal"),
  storage: markText("Depolama"),
  technology: markText("Teknoloji"),
  tech: markText("Teknoloji"),
  transportation: markText("Ulaşım"),
  "player-transport": markText("Ulaşım"),
  utility: markText("Kullanışlı araçlar"),
  "utility-and-qol": markText("Kullanışlı araçlar"),
  worldgen: markText("Dünya oluşumu"),
  "world-gen": markText("Dünya oluşumu"),
  library: markText("Kütüphane"),
  "api-and-library": markText("Kütüphane"),
  realistic: markText("Gerçekçi"),
  "photo-realistic": markText("Gerçekçi"),
  "semi-realistic": markText("Yarı gerçekçi"),
  simplistic: markText("Sade"),
  "vanilla-like": markText("Vanilla benzeri"),
  vanilla: markText("Vanilla benzeri"),
  combat: markText("Savaş"),
  "combat-pvp": markText("Savaş"),
  themed: markText("Temalı"),
  tweaks: markText("İnce ayarlar"),
  fantasy: markText("Fantastik"),
  cartoon: markText("Çizgi film"),
  "kitchen-sink": markText("Her şeyden biraz"),
  lightweight: markText("Hafif"),
  "small-light": markText("Hafif"),
  multiplayer: markText("Çok oyunculu"),
  quests: markText("Görevler"),
  challenging: markText("Zorlu"),
  hardcore: markText("Zorlu"),
  exploration: markText("Keşif"),
  audio: markText("Ses"),
  blocks: markText("Bloklar"),
  entities: markText("Varlıklar"),
  environment: markText("Çevre"),
  fonts: markText("Yazı tipleri"),
  "font-packs": markText("Yazı tipleri"),
  gui: markText("Arayüz"),
  items: markText("Eşyalar"),
  locale: markText("Dil"),
  models: markText("Modeller"),
  biomes: markText("Biyomlar"),
  dimensions: markText("Boyutlar"),
  structures: markText("Yapılar"),
  farming: markText("Tarım"),
  miscellaneous: markText("Çeşitli"),
  "mc-miscellaneous": markText("Çeşitli"),
  "map-and-information": markText("Harita ve bilgi"),
  "ores-and-resources": markText("Madenler ve kaynaklar"),
  "server-utility": markText("Sunucu araçları"),
  "bug-fixes": markText("Hata düzeltmeleri"),
  energy: markText("Enerji"),
  animated: markText("Hareketli"),
  "mod-support": markText("Mod desteği"),
  atmosphere: markText("Atmosfer"),
  shadows: markText("Gölgeler"),
  reflections: markText("Yansımalar"),
  foliage: markText("Bitki örtüsü"),
  "colored-lighting": markText("Renkli ışık"),
  cosmetic: markText("Kozmetik"),
};

// A category's name in the slug form: lower case, "&" read as "and", every other run of signs one
// hyphen.
export function categoryKey(name: string): string {
  return name
    .toLowerCase()
    .replace(/&/g, " and ")
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-+|-+$/g, "");
}

// The category's text in the display language. One the table does not know is shown readably as
// it came: a CurseForge name as written, a Modrinth slug with spaces for its hyphens and a
// capital first letter.
export function categoryText(category: string): string {
  const known = CATEGORY_TEXTS[categoryKey(category)];
  if (known !== undefined) return translate(known);
  if (/[A-Z\s]/.test(category)) return category;
  const words = category.replace(/[-_]+/g, " ").trim();
  return words.charAt(0).toUpperCase() + words.slice(1);
}

// The side a Modrinth mod runs on, as the environment filter names it.
export const ENVIRONMENT_TEXTS = { client: markText("İstemci"), server: markText("Sunucu") } as const;
