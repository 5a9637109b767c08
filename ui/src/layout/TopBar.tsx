import { Icon } from "../controls/Icon";
import { usePreferences } from "../preferences/context";
import { PAGE_TITLES, type PageKey } from "../shell/pages";
import { translate } from "../texts/translate";

// Above the page: its title and subtitle, and the appearance drawer's button.
export function TopBar({ page }: { page: PageKey }) {
  const { open } = usePreferences();
  const { title, subtitle } = PAGE_TITLES[page];
  return (
    <header class="top">
      <div class="top-title" key={page}>
        <h1>{translate(title)}</h1>
        <p>{translate(subtitle)}</p>
      </div>
      <div class="top-actions">
        <button type="button" class="btn appearance-open" aria-label={translate("Görünüm")} title={translate("Görünüm")} onClick={open}>
          <Icon name="palette" />
        </button>
      </div>
    </header>
  );
}
