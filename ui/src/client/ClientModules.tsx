import type { JSX } from "preact";
import { useState } from "preact/hooks";

import { formatLocale, translate } from "../texts/translate";
import { ClientIcon } from "./ClientIcon";
import { MODULE_CATEGORIES, shownModules, type ModuleCategory } from "./modules_catalogue";

const STAGGER_LIMIT = 18;

const categoryText = (key: ModuleCategory | "all") => {
  const category = MODULE_CATEGORIES.find((entry) => entry.key === key)!;
  return category.translated ? translate(category.text) : category.text;
};

// The catalogue of the client's in-game modules, by category and name. The client mod this build
// carries only talks to the launcher's bridge: the page says so above the list, and every card is
// marked as missing from this build, so that no player looks for them in the game.
export function ClientModules() {
  const [category, setCategory] = useState<ModuleCategory | "all">("all");
  const [query, setQuery] = useState("");
  const modules = shownModules(category, query, formatLocale());
  return (
    <div class="zc-modules">
      <div class="zc-banner zc-modules-absent" role="note">
        <ClientIcon name="modules" size={34} />
        <div>
          <h2>{translate("Bu derlemede oyun içi modül yok")}</h2>
          <p>
            {translate(
              "Bu derlemedeki ZClient yalnızca launcher ile bağlantı kuran küçük bir sürümdür: aşağıdaki modüllerin hiçbiri onda yoktur ve oyunda ZClient menüsü açılmaz.",
            )}
          </p>
        </div>
      </div>
      <div class="zc-modules-bar">
        <div class="zc-chips" role="tablist" aria-label={translate("Modüller")}>
          {MODULE_CATEGORIES.map(({ key }) => (
            <button
              key={key}
              type="button"
              role="tab"
              class={key === category ? "zc-chip on" : "zc-chip"}
              aria-selected={key === category}
              data-cat={key}
              onClick={() => setCategory(key)}
            >
              {categoryText(key)}
            </button>
          ))}
        </div>
        <label class="zc-search">
          <ClientIcon name="search" size={18} />
          <input
            type="search"
            placeholder={translate("Modül ara…")}
            aria-label={translate("Modül ara…")}
            value={query}
            onInput={(event) => setQuery(event.currentTarget.value)}
          />
        </label>
      </div>
      {modules.length === 0 ? (
        <p class="zc-servers-note">{translate("Aramanla eşleşen modül bulunamadı.")}</p>
      ) : (
        <div class="zc-module-grid">
          {modules.map((module, index) => (
            <article
              key={module.name}
              class="zc-module absent"
              data-cat={module.category}
              style={{ "--i": Math.min(index, STAGGER_LIMIT) } as JSX.CSSProperties}
            >
              <small>{categoryText(module.category)}</small>
              <ClientIcon name={module.icon} size={28} />
              <b translate={false}>{module.name}</b>
              <em>{translate("Bu derlemede yok")}</em>
            </article>
          ))}
        </div>
      )}
    </div>
  );
}
