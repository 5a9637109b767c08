// Every catalog at once, for the build's check and the tests (the interface itself loads each
// language on its own, ./tables.ts).
import de from "./catalogs/de.json";
import en from "./catalogs/en.json";
import es from "./catalogs/es.json";
import fr from "./catalogs/fr.json";
import hi from "./catalogs/hi.json";
import it from "./catalogs/it.json";
import pl from "./catalogs/pl.json";
import pt from "./catalogs/pt.json";
import ru from "./catalogs/ru.json";
import type { TranslatedLanguage } from "./languages";
import type { Catalog } from "./table_check";

export { ALL_SOURCE_TEXTS } from "./sources";

export const EVERY_CATALOG: Record<TranslatedLanguage, Catalog> = { en, de, es, pt, fr, it, pl, hi, ru };
