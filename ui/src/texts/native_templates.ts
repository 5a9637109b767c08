import { NATIVE_SOURCE_TEXTS } from "./native/source";
import type { TextValues } from "./translate";

// The native side's status and error texts that the interface looks for first: its progress and
// outcome texts, a fixed text before a general one that could also take it ("Oturum
// hazırlanıyor…" before "{name} hazırlanıyor…"). Each is a source text, translated in the
// catalogs like any other; ./native/source.ts holds the native side's other texts.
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
  "Java {major}, Eclipse Temurin resmî kaynağından indiriliyor…",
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
  "Hesap eklenemedi: {error}",
  "Klasör açılamadı: {error}",
  "Klasör açıldı: {path}",
  "{name} hazırlanıyor: adım {step} / {total}",
  "{name} kütüphaneleri: {done} / {total}",
  "{name} kütüphaneleri indiriliyor…",
  "{name} kurulum programı indiriliyor…",
  "{name} hazırlanıyor…",
  "{name} indiriliyor…",
] as const;

export interface CompiledTemplate {
  source: string;
  // The fixed texts around the placeholders: one more than there are placeholders, the first
  // before the first placeholder and the last after the last one (either may be empty).
  fixed: string[];
  names: string[];
}

const placeholder = /\{(\w+)\}/g;
const blank = /\s/;

export function compileTemplate(source: string): CompiledTemplate {
  const names = [...source.matchAll(placeholder)].map((found) => found[1]);
  return { source, fixed: source.split(/\{\w+\}/), names };
}

// How a text fills a template:
// - The text starts with the template's first fixed text and ends with its last one, and holds
//   its other fixed texts in their order; between them stand the values, one per placeholder.
//   A value takes one or more characters of any kind, line breaks included, and neither starts
//   nor ends with white space: the native side writes its values without blanks around them, so
//   a text with one more blank at its end is not the template's text.
// - Of the ways a text can fill a template, the one taken is the first, reading the values from
//   the first: each as short as it can be while the rest still fits, among the ways in which
//   every value holds its round brackets in pairs ("(" before its ")", none left open) when
//   there is such a way, else among all. A cause in brackets keeps its own brackets: in
//   "Profil oluşturulamadı ({error}); …" the cause ends at the ")" that closes the one after
//   "oluşturulamadı", not at one inside the cause.
// Either way takes time that grows with the text's length alone, never by trying the ways of
// splitting it one after another: a fixed text is found by plain search, and a value that ends
// at one place could also end at a later one, so the first fitting place never blocks a fit
// (with brackets, the places that fit are worked out once from the end of the text backwards).

// An {address} or a {path} never holds ": ", the mark between a message and its causes: a
// message that ends in "({address})" is told from its causes even when the last of them ends in
// ")" as well.
function holdsNoCause(name: string): boolean {
  return name === "address" || name === "path";
}

// Whether the character at `at`, which lies inside the text, is white space.
function blankAt(text: string, at: number): boolean {
  return blank.test(text.charAt(at));
}

// The fixed texts before the last placeholder found in the text, each at the first place that
// fits, the values before them pushed to `values` when it is given; the start of the last value,
// or -1 when they cannot be found. The last value must start before `end`.
function leadingValues(template: CompiledTemplate, text: string, end: number, values: string[] | null): number {
  const { fixed } = template;
  if (!text.startsWith(fixed[0])) return -1;
  let start = fixed[0].length;
  for (let index = 1; index < fixed.length - 1; index++) {
    if (start >= end || blankAt(text, start)) return -1;
    const part = fixed[index];
    let at = text.indexOf(part, start + 1);
    while (at >= 0 && at + part.length < end && (blankAt(text, at - 1) || blankAt(text, at + part.length))) {
      at = text.indexOf(part, at + 1);
    }
    if (at < 0 || at + part.length >= end) return -1;
    values?.push(text.slice(start, at));
    start = at + part.length;
  }
  return start < end && !blankAt(text, start) ? start : -1;
}

// How many round brackets are open before each position of the text (closing ones count down).
function bracketDepths(text: string): Int32Array {
  const depths = new Int32Array(text.length + 1);
  for (let at = 0; at < text.length; at++) {
    const code = text.charCodeAt(at);
    depths[at + 1] = depths[at] + (code === 40 ? 1 : code === 41 ? -1 : 0);
  }
  return depths;
}

function holdsBracketsInPairs(value: string): boolean {
  let open = 0;
  for (let at = 0; at < value.length && open >= 0; at++) {
    const code = value.charCodeAt(at);
    open += code === 40 ? 1 : code === 41 ? -1 : 0;
  }
  return open === 0;
}

// The values with brackets in pairs, each as short as it can be, or null when there is no such
// way. Worked out from the last value back: for each place where a value could start, whether
// the rest of the text fits from there and where the value then ends first.
function valuesInPairs(template: CompiledTemplate, text: string, end: number): string[] | null {
  const { fixed } = template;
  const count = template.names.length;
  const first = fixed[0].length;
  const depths = bracketDepths(text);
  // A value runs from `start` to `stop` with its brackets in pairs when as many are open at both
  // ends and never fewer in between.
  let fits = new Uint8Array(end + 1);
  let lowest = depths[end];
  for (let start = end - 1; start >= first; start--) {
    fits[start] = Number(depths[start] === depths[end] && lowest >= depths[start] && !blankAt(text, start));
    lowest = Math.min(lowest, depths[start]);
  }
  if (blankAt(text, end - 1)) fits.fill(0);
  const stops: Int32Array[] = [];
  // The nearest possible end of a value at each bracket depth, among those not cut off by a
  // place with fewer brackets open in between; `levels` lists the depths that have one, lowest
  // first.
  const nearest = new Int32Array(2 * text.length + 3).fill(-1);
  const levels: number[] = [];
  const offset = text.length + 1;
  const cutAbove = (depth: number) => {
    while (levels.length > 0 && levels[levels.length - 1] > depth) nearest[levels.pop()! + offset] = -1;
  };
  for (let index = count - 1; index >= 1; index--) {
    const part = fixed[index];
    const ends = new Uint8Array(end + 1);
    for (let at = text.indexOf(part, first + 1); at >= 0 && at + part.length < end; at = text.indexOf(part, at + 1)) {
      if (fits[at + part.length] && !blankAt(text, at - 1)) ends[at] = 1;
    }
    const starts = new Uint8Array(end + 1);
    const stop = new Int32Array(end + 1).fill(-1);
    for (let at = end - 1; at >= first; at--) {
      const found = nearest[depths[at] + offset];
      if (found > at && !blankAt(text, at)) {
        starts[at] = 1;
        stop[at] = found;
      }
      cutAbove(depths[at]);
      if (ends[at]) {
        if (levels[levels.length - 1] !== depths[at]) levels.push(depths[at]);
        nearest[depths[at] + offset] = at;
      }
    }
    cutAbove(Number.NEGATIVE_INFINITY);
    stops[index] = stop;
    fits = starts;
  }
  if (!fits[first]) return null;
  const values: string[] = [];
  let start = first;
  for (let index = 1; index < count; index++) {
    const stop = stops[index][start];
    values.push(text.slice(start, stop));
    start = stop + fixed[index].length;
  }
  values.push(text.slice(start, end));
  return values;
}

// The values with which the whole text fills the template, in the order of its placeholders, or
// null when it does not fill it.
export function templateValues(template: CompiledTemplate, text: string): string[] | null {
  const { fixed, names } = template;
  if (names.length === 0) return text === template.source ? [] : null;
  const last = fixed[fixed.length - 1];
  if (!text.endsWith(last)) return null;
  const end = text.length - last.length;
  const values: string[] = [];
  const start = leadingValues(template, text, end, values);
  if (start < 0 || blankAt(text, end - 1)) return null;
  values.push(text.slice(start, end));
  const found =
    values.length === 1 || values.every(holdsBracketsInPairs) ? values : (valuesInPairs(template, text, end) ?? values);
  return names.some((name, index) => holdsNoCause(name) && found[index].includes(": ")) ? null : found;
}

// The fixed text before a template's first placeholder, and all its fixed text.
function openingLength(template: CompiledTemplate): number {
  return template.fixed[0].length;
}

function fixedLength(template: CompiledTemplate): number {
  return template.fixed.reduce((sum, part) => sum + part.length, 0);
}

// Of two templates that know as much of a text (see matchNativeText), the one with the longer
// fixed opening goes first: the native side puts the outer message first and its cause after it,
// and a longer opening is the more specific text. Between equal openings, more fixed text goes
// first, then the source text decides, so the order never depends on where an entry stands in a
// file.
function moreSpecificFirst(a: CompiledTemplate, b: CompiledTemplate): number {
  return (
    openingLength(b) - openingLength(a) ||
    fixedLength(b) - fixedLength(a) ||
    (a.source < b.source ? -1 : a.source > b.source ? 1 : 0)
  );
}

// The templates with placeholders, the more specific first, made once when the interface loads;
// the fixed texts of the list above and of ./native/source.ts are looked up whole.
const fixedTexts: ReadonlySet<string> = new Set(
  [...NATIVE_TEMPLATES, ...NATIVE_SOURCE_TEXTS].filter((text) => compileTemplate(text).names.length === 0),
);
const templates: readonly CompiledTemplate[] = [...new Set<string>([...NATIVE_TEMPLATES, ...NATIVE_SOURCE_TEXTS])]
  .map(compileTemplate)
  .filter((template) => template.names.length > 0)
  .sort(moreSpecificFirst);

// The same order as source texts: the native side's command line matches its texts by these
// rules too, from a copy of this list that the build writes beside the catalogs
// (./native/native_text_files.ts).
export const NATIVE_TEMPLATE_ORDER: readonly string[] = templates.map((template) => template.source);

// How much of a text, set into an {error}, is known fixed text when taken whole: all of a fixed
// native text, else the most fixed text of a template that takes it; a text without a closing
// mark is also tried with a full stop, as a sentence of another drops its own.
function knownLength(text: string): number {
  const sentences = /[.!?…]$/u.test(text) ? [text] : [text, `${text}.`];
  let known = 0;
  for (const sentence of sentences) {
    if (fixedTexts.has(sentence)) known = Math.max(known, sentence.length);
    for (const template of templates) {
      if (fixedLength(template) > known && templateValues(template, sentence)) known = fixedLength(template);
    }
  }
  return known;
}

// The template that takes the text, with the parts it matched, or null. A fixed text is itself.
// Of the templates that take a text, the one that knows most of it wins: its own fixed text and
// that of the text in its {error}. An outer message is thus never lost to its cause when a
// value of the cause's template could swallow the message's fixed text ("Kütüphaneler: 12 / 340
// Ayarlar › Oyun › Java…" is the Java advice around a progress text, not a progress text with
// a strange total; "Giriş yanıtında Fabric alanı eksik." is the sign-in's own text, not "{name}
// alanı eksik."). Between equals the more specific comes first.
export function matchNativeText(text: string): { source: string; values: TextValues } | null {
  if (fixedTexts.has(text)) return { source: text, values: {} };
  let best: { source: string; values: TextValues } | null = null;
  let bestKnown = -1;
  for (const template of templates) {
    const found = templateValues(template, text);
    if (!found) continue;
    const error = template.names.indexOf("error");
    const known = fixedLength(template) + (error < 0 ? 0 : knownLength(found[error]));
    if (known <= bestKnown) continue;
    const values: TextValues = {};
    template.names.forEach((name, index) => (values[name] = found[index]));
    best = { source: template.source, values };
    bestKnown = known;
  }
  return best;
}

// For one text, whether a template with placeholders takes the text's beginning up to a given
// end, a template that ends with a full stop also without it (a sentence drops it before its
// cause). Each template is looked for once in the text, so asking at every end of a long text
// costs no more than one search per template.
export function templateBeginnings(text: string): (end: number) => boolean {
  const found: { start: number; last: string }[] = [];
  for (const template of templates) {
    const start = leadingValues(template, text, text.length, null);
    if (start >= 0) found.push({ start, last: template.fixed[template.fixed.length - 1] });
  }
  const endsWith = (end: number, start: number, last: string) => {
    const valueEnd = end - last.length;
    return start < valueEnd && text.startsWith(last, valueEnd) && !blankAt(text, valueEnd - 1);
  };
  return (end) =>
    found.some(
      ({ start, last }) => endsWith(end, start, last) || (last.endsWith(".") && endsWith(end, start, last.slice(0, -1))),
    );
}
