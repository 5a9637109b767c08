import { NATIVE_SOURCE_TEXTS } from "./native/source";
import type { TextValues } from "./translate";

// The native side's status and error texts, in the order in which they are tried: a fixed text
// comes before a general one that could also take it ("Oturum hazırlanıyor…" before
// "{name} hazırlanıyor…"). Each is a source text, translated in the catalogs like any other.
export const NATIVE_TEMPLATES = [
  "Ayarlar kaydedildi.",
  "Bu yerel hesap zaten var.",
  "Yerel hesap eklendi.",
  "Microsoft hesabı eklendi.",
  "Microsoft giriş sayfası açılıyor…",
  "Microsoft giriş sayfası tarayıcıda açıldı. Girişi orada tamamla.",
  "Microsoft girişi bu derlemede henüz etkin değil: ZenvarLauncher uygulama kimliği eksik.",
  "Minecraft hesabı doğrulanıyor…",
  "Giriş iptal edildi.",
  "Oturum hazırlanıyor…",
  "Oturum kaldırılamadı: {error}",
  "Oyun hazırlanıyor… İlk indirme biraz zaman alabilir.",
  "Kütüphaneler: {done} / {total}",
  "Oyun kaynakları: {done} / {total}",
  "Modlar: {done} / {total}",
  "Profil ayarları yedeklendi.",
  "Profil ayarları yedeklendi. Son 10 farklı ayar yedeği saklanır.",
  "Minecraft başlatılıyor…",
  "Minecraft çalışıyor · işlem {pid}",
  "Minecraft açıldı. İyi oyunlar!",
  "Oyun kapandı. Yeniden oynamaya hazır.",
  "İptal isteniyor; devam eden indirme tamamlanınca duracak.",
  "Java arşivi doğrulandı; kurulum hazırlanıyor…",
  "Java {major} zaten ZenvarLauncher içinde kurulu.",
  "Mod işlemi başlatıldı…",
  "Mod indiriliyor: {name}",
  "CurseForge'dan indiriliyor: {name}",
  "OptiFine istemciye uygulanıyor…",
  "ZClient {version} kuruldu. Oyuna Gir ile hemen başlayabilirsin.",
  "Profil dosyaları indirildi ve doğrulandı.",
  "Profil dosyaları kopyalanıyor…",
  "Profil indiriliyor ve doğrulanıyor…",
  "Profil ve yükleyici hazırlanıyor…",
  "Profil yeniden adlandırıldı.",
  "Profil yükleyicisi güncellendi.",
  "Sürüm listesi ve profil klasörleri hazır. Seçimleriniz korundu.",
  "Sürüm listesi yenileniyor…",
  "Sürüm ortak depoya indiriliyor…",
  "Önce bir hesap ekleyip seçin.",
  "Önce bir hesap ve oyun profili oluşturup seçin.",
  "Önce bir sürüm seçin.",
  "Önce bir Minecraft sürümü seçin.",
  "Bir sürüm seçin.",
  "Bir oyun profili seçin.",
  "Kaydedilemedi: {error}",
  "Klasör açılamadı: {error}",
  "Klasör açıldı: {path}",
  "{name} hazırlanıyor: adım {step} / {total}",
  "{name} kütüphaneleri: {done} / {total}",
  "{name} kütüphaneleri indiriliyor…",
  "{name} kurulum programı indiriliyor…",
  "{name} hazırlanıyor…",
  "{name} indiriliyor…",
] as const;

interface CompiledTemplate {
  source: string;
  pattern: RegExp;
  names: string[];
}

const patternCharacters = /[.*+?^$()|[\]\\]/g;
const placeholder = /\{(\w+)\}/g;

// A template becomes a pattern for the whole text in which each placeholder takes one or more
// characters of any kind, line breaks included, as few as possible, neither starting nor ending
// with white space: the native side writes its values without blanks around them, so a text
// with one more blank at its end is not the template's text. An {address} or a {path} never
// holds ": ", the mark between a message and its causes: a message that ends in "({address})"
// is told from its causes even when the last of them ends in ")" as well.
export function compileTemplate(source: string): CompiledTemplate {
  const names: string[] = [];
  const body = source.replace(patternCharacters, "\\$&").replace(placeholder, (_, name: string) => {
    names.push(name);
    return name === "address" || name === "path" ? "(\\S(?:(?:(?!: )[\\s\\S])*?\\S)?)" : "(\\S(?:[\\s\\S]*?\\S)?)";
  });
  return { source, pattern: new RegExp(`^${body}$`), names };
}

// The fixed text before a template's first placeholder, and all its fixed text.
function openingLength(template: CompiledTemplate): number {
  const first = template.source.search(placeholder);
  return first < 0 ? template.source.length : first;
}

function fixedLength(template: CompiledTemplate): number {
  return template.source.replace(placeholder, "").length;
}

// Of two templates that take the same text, the one with the longer fixed opening goes first:
// the native side puts the outer message first and its cause after it ("Eski oturum
// kaldırılamadı: {error}" holding a text of "{name} sürüm tanımı vanilla ile eşleşmiyor."), and
// a longer opening is the more specific text ("Giriş yanıtında {name} alanı eksik." before
// "{name} alanı eksik."). Between equal openings, more fixed text goes first, then the source
// text decides, so the order never depends on where an entry stands in a file.
function moreSpecificFirst(a: CompiledTemplate, b: CompiledTemplate): number {
  return (
    openingLength(b) - openingLength(a) ||
    fixedLength(b) - fixedLength(a) ||
    (a.source < b.source ? -1 : a.source > b.source ? 1 : 0)
  );
}

// The order of trial, compiled once when the interface loads: the texts above in their order,
// then the native side's other templates (./native/source.ts), the more specific first.
const templates: readonly CompiledTemplate[] = [
  ...NATIVE_TEMPLATES.map(compileTemplate),
  ...NATIVE_SOURCE_TEXTS.map(compileTemplate)
    .filter((template) => template.names.length > 0)
    .sort(moreSpecificFirst),
];

// The template that takes the text, with the parts it matched, or null.
export function matchNativeText(text: string): { source: string; values: TextValues } | null {
  for (const template of templates) {
    const match = template.pattern.exec(text);
    if (!match) continue;
    const values: TextValues = {};
    template.names.forEach((name, index) => (values[name] = match[index + 1]));
    return { source: template.source, values };
  }
  return null;
}
