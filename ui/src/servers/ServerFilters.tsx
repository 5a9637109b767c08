import type { ComponentChildren } from "preact";
import { useMemo, useState } from "preact/hooks";

import { CountryFlag } from "../controls/CountryFlag";
import { Icon } from "../controls/Icon";
import { Select } from "../controls/Select";
import { formatLocale, translate } from "../texts/translate";
import { COUNTRIES, countryName, inScope, SORTS, tagCounts, tagName, type ServerFilter } from "./server_rules";
import type { Scope, Server, ServerSort, Vote } from "./types";

const NARROW_TAGS = 6;

export interface FilterControls {
  filter: ServerFilter;
  setScope: (scope: Scope) => void;
  toggleTag: (tag: string) => void;
  setQuery: (query: string) => void;
  setSort: (sort: ServerSort) => void;
  clear: () => void;
}

interface ServerFiltersProps extends FilterControls {
  servers: readonly Server[];
  home: readonly string[];
  votes: Record<string, Vote>;
  wide?: boolean;
}

// Search, regions, countries, kinds and order of the server list, narrow in the panel and wide
// in the browser.
export function ServerFilters({ servers, home, votes, wide = false, filter, setScope, toggleTag, setQuery, setSort, clear }: ServerFiltersProps) {
  const [allTags, setAllTags] = useState(false);
  const count = (scope: Scope) => servers.filter((server) => inScope(server, scope, home, votes)).length;
  const favourites = count("fav");
  const locale = formatLocale();
  // Worked out again only when the list or the language changes: one collator for the sort, as
  // each comparison with a locale of its own builds one.
  const countries = useMemo(() => {
    const collator = new Intl.Collator(locale);
    return Object.keys(COUNTRIES)
      .map((code) => ({ code, name: countryName(code), count: servers.filter((server) => server.country === code).length }))
      .filter((entry) => entry.count > 0)
      .sort((a, b) => collator.compare(a.name, b.name));
  }, [servers, locale]);
  const tags = useMemo(() => tagCounts(servers), [servers]);
  const shownTags = wide || allTags ? tags : tags.filter((entry, index) => index < NARROW_TAGS || filter.tags.includes(entry.tag));
  const hiddenTags = tags.length - shownTags.length;
  const chip = (scope: Scope, mark: ComponentChildren, text: string) => (
    <button type="button" key={scope} class={filter.scope === scope ? "region-chip on" : "region-chip"} aria-pressed={filter.scope === scope} data-scope={scope} onClick={() => setScope(scope)}>
      <span class="chip-mark">{mark}</span>
      {text}
      <small>{count(scope).toLocaleString(locale)}</small>
    </button>
  );
  const filtered = filter.scope !== "home" || filter.tags.length > 0 || filter.query !== "";
  return (
    <div class={wide ? "server-filters wide" : "server-filters"}>
      <input
        type="search"
        class="server-search"
        placeholder={translate("Sunucu, adres veya tür ara…")}
        aria-label={translate("Sunucu, adres veya tür ara…")}
        value={filter.query}
        onInput={(event) => setQuery(event.currentTarget.value)}
      />
      <div class="region-chips" role="group" aria-label={translate("Bölge")}>
        {chip(
          "home",
          home.length > 0 ? <CountryFlag code={home[0]} /> : "✦",
          home.length > 0 ? home.map(countryName).join(" · ") : translate("Öne çıkanlar"),
        )}
        {chip("all", "🌐", translate("Tüm dünya"))}
        {favourites > 0 && chip("fav", <Icon name="heart" />, translate("Favoriler"))}
      </div>
      <Select
        class="server-country"
        aria-label={translate("Ülke")}
        value={filter.scope in COUNTRIES ? filter.scope : ""}
        onChange={(event) => setScope(event.target.value || "home")}
      >
        <option value="">{translate("Ülke seç…")}</option>
        {countries.map((entry) => (
          <option key={entry.code} value={entry.code}>{`${entry.name} (${entry.count.toLocaleString(locale)})`}</option>
        ))}
      </Select>
      <div class="tag-chips" role="group" aria-label={translate("Sunucu türü")}>
        {shownTags.map((entry) => (
          <button
            type="button"
            key={entry.tag}
            class={filter.tags.includes(entry.tag) ? "tag-chip on" : "tag-chip"}
            aria-pressed={filter.tags.includes(entry.tag)}
            data-tag={entry.tag}
            onClick={() => toggleTag(entry.tag)}
          >
            {tagName(entry.tag)}
            <small>{entry.count.toLocaleString(locale)}</small>
          </button>
        ))}
        {!wide && hiddenTags > 0 && (
          <button type="button" class="tag-chip more" onClick={() => setAllTags(true)}>
            {translate("+{count} tür", { count: hiddenTags })}
          </button>
        )}
        {!wide && allTags && tags.length > NARROW_TAGS && (
          <button type="button" class="tag-chip more" onClick={() => setAllTags(false)}>
            {translate("Daha az")}
          </button>
        )}
      </div>
      <div class="server-sort-row">
        <Select class="server-sort" aria-label={translate("Sıralama")} value={filter.sort} onChange={(event) => setSort(event.target.value as ServerSort)}>
          {SORTS.map((sort) => (
            <option key={sort.value} value={sort.value}>
              {translate(sort.text)}
            </option>
          ))}
        </Select>
        {filtered && (
          <button type="button" class="btn server-clear" onClick={clear}>
            {translate("Filtreleri temizle")}
          </button>
        )}
      </div>
    </div>
  );
}
