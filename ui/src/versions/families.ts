import type { CatalogVersion } from "../shell/types";
import { markText } from "../texts/translate";

// Grouping of the official version catalog into the families the versions screen shows as cards,
// with their filters, sort orders and descriptions.

export interface VersionFamily {
  id: string;
  versions: CatalogVersion[];
  newest: string;
}

export type FamilySort = "popular" | "newest" | "oldest";

export interface FamilyFilters {
  search: string;
  installedOnly: boolean;
  showAll: boolean;
  snapshots: boolean;
  old: boolean;
}

export const POPULAR_FAMILIES = ["26", "1.21", "1.20", "1.19", "1.18", "1.17", "1.16", "1.15", "1.14", "1.13", "1.12", "1.8", "1.7"];

// The updates' own names, shown as they stand in every language, and their descriptions, shown in
// the display language.
export const FAMILY_INFO: Record<string, { title: string; description: string }> = {
  "1.12": { title: "World of Color", description: markText("Yapılarına canlı renkler kat; kendi dünyana yeni bir görünüm ver.") },
  "1.13": { title: "Update Aquatic", description: markText("Kıyıdan uzaklaş ve suyun altında saklı keşiflere doğru yola çık.") },
  "1.14": { title: "Village & Pillage", description: markText("Köy hayatını keşfet, yerleşimini geliştir ve yaklaşan tehlikelere hazırlan.") },
  "1.15": { title: "Buzzy Bees", description: markText("Doğayla iç içe sakin bir başlangıç yap; arılarla küçük bir çiftlik kur.") },
  "1.16": { title: "Nether Update", description: markText("Portalın ötesine geç; sıcak renklerin ve zorlu yolların arasında kendi rotanı çiz.") },
  "1.17": { title: "Caves & Cliffs: Part I", description: markText("Yeni malzemelerle üret, küçük ayrıntılarla keşiflerine farklı bir hava kat.") },
  "1.18": { title: "Caves & Cliffs: Part II", description: markText("Derin mağaralardan yüksek zirvelere uzanan bir dünyada yeni bir ev bul.") },
  "1.19": { title: "The Wild Update", description: markText("Yabanın sessiz köşelerinde dolaş; karanlığa inerken hazırlığını tamamla.") },
  "1.20": { title: "Trails & Tales", description: markText("Keşiflerinden izler biriktir ve yaptığın her yapıda kendi hikâyeni anlat.") },
  "1.21": { title: "Tricky Trials", description: markText("Yeni bir meydan okumaya hazırlan; ekipmanını seç ve maceranı adım adım büyüt.") },
};

const numbered = /^(\d+)(?:\.(\d+))?(?:[.-]|$)/;

export function versionFamily(entry: Pick<CatalogVersion, "id" | "type">): string {
  if (entry.type === "old_alpha") return "Alpha";
  if (entry.type === "old_beta") return "Beta";
  const match = numbered.exec(entry.id);
  if (match && (match[1] !== "1" || match[2] !== undefined)) {
    return match[1] === "1" ? `1.${match[2]}` : String(Number(match[1]));
  }
  return entry.type === "snapshot" ? "Snapshot" : entry.id;
}

// One collator for every comparison: each comparison given its own options builds one.
const numericOrder = new Intl.Collator("en", { numeric: true });
const numeric = (a: string, b: string) => numericOrder.compare(a, b);
const releaseTime = (entry: CatalogVersion) => entry.releaseTime ?? "";

// Newest first: by release time, ties by id (numerically), both descending.
function newestFirst(a: CatalogVersion, b: CatalogVersion): number {
  if (releaseTime(a) !== releaseTime(b)) return releaseTime(a) < releaseTime(b) ? 1 : -1;
  return numeric(b.id, a.id);
}

// Families of the entries the toggles let in: releases always, snapshots and old alpha/beta
// versions only when asked for, other kinds never.
export function groupFamilies(catalog: readonly CatalogVersion[], kinds: { snapshots: boolean; old: boolean }): VersionFamily[] {
  const byId = new Map<string, CatalogVersion[]>();
  for (const entry of catalog) {
    const wanted =
      entry.type === "release" ||
      (entry.type === "snapshot" && kinds.snapshots) ||
      ((entry.type === "old_alpha" || entry.type === "old_beta") && kinds.old);
    if (!wanted) continue;
    const key = versionFamily(entry);
    const list = byId.get(key);
    if (list) list.push(entry);
    else byId.set(key, [entry]);
  }
  return [...byId].map(([id, versions]) => {
    const sorted = [...versions].sort(newestFirst);
    return { id, versions: sorted, newest: releaseTime(sorted[0]) };
  });
}

function newestOrder(a: VersionFamily, b: VersionFamily): number {
  if (a.newest !== b.newest) return a.newest < b.newest ? 1 : -1;
  return numeric(b.id, a.id);
}

export function sortFamilies(families: readonly VersionFamily[], sort: FamilySort): VersionFamily[] {
  const rank = (family: VersionFamily) => {
    const index = POPULAR_FAMILIES.indexOf(family.id);
    return index < 0 ? POPULAR_FAMILIES.length : index;
  };
  const sorted = [...families];
  if (sort === "popular") sorted.sort((a, b) => rank(a) - rank(b) || newestOrder(a, b));
  else if (sort === "newest") sorted.sort(newestOrder);
  else sorted.sort((a, b) => newestOrder(b, a));
  return sorted;
}

// The families left by the filters: without "show all" only popular families and those with a
// version other than a release; with "installed only" those with an installed version; with a
// search text those whose key, title or a version id holds it (Turkish case rules throughout).
export function filterFamilies(
  families: readonly VersionFamily[],
  filters: Pick<FamilyFilters, "search" | "installedOnly" | "showAll">,
  installedIds: ReadonlySet<string>,
): VersionFamily[] {
  const lower = (text: string) => text.toLocaleLowerCase("tr");
  const search = lower(filters.search.trim());
  return families.filter(
    (family) =>
      (filters.showAll || POPULAR_FAMILIES.includes(family.id) || family.versions.some((entry) => entry.type !== "release")) &&
      (!filters.installedOnly || family.versions.some((entry) => installedIds.has(entry.id))) &&
      (search === "" ||
        [family.id, FAMILY_INFO[family.id]?.title ?? "", ...family.versions.map((entry) => entry.id)].some((text) =>
          lower(text).includes(search),
        )),
  );
}

// The family's colours when it has no picture, or before it has loaded.
export function familyGradient(key: string): string {
  let h = 0;
  for (const character of key) h = (Math.imul(h, 31) + character.charCodeAt(0)) >>> 0;
  h = Math.imul((h ^ (h >>> 16)) >>> 0, 73244475) >>> 0;
  const hue = h % 360;
  return `linear-gradient(155deg, hsl(${hue}, 55%, 31%), hsl(${(hue + 45) % 360}, 48%, 13%))`;
}
