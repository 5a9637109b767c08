import type { Run } from "../shell/page_types";
import type { AppState, NewsArticle } from "../shell/types";
import { formatLocale, translate } from "../texts/translate";

const SHOWN = 6;

// An article's date in the display language's form; a date that does not parse as it came.
export function newsDate(text: string): string {
  const parsed = new Date(text);
  return Number.isNaN(parsed.getTime()) ? text : parsed.toLocaleDateString(formatLocale());
}

// The latest official news as cards; their titles and pictures are shown as the source gives
// them, as text and as a background picture only.
export function NewsList({ news, s, run }: { news: readonly NewsArticle[]; s: AppState; run: Run }) {
  const open = (article: NewsArticle) => run("open_external", { url: article.url });
  return (
    <section class="news">
      <h2>
        {translate("Son haberler")}
        {news.length > 0 && ` (${news.length})`}
      </h2>
      <p class="lbl">{translate("Resmi Minecraft duyuruları · Haberler kaynak dilinde gösterilir")}</p>
      {news.length === 0 ? (
        <div class="empty">
          <p>
            {s.news_loading
              ? translate("Haberler getiriliyor…")
              : s.news_error
                ? translate("Haberlere şu anda ulaşılamıyor. İnternet bağlantını kontrol edip yeniden dene.")
                : translate("Henüz gösterilecek haber yok.")}
          </p>
          <button type="button" class="btn" disabled={s.news_loading} onClick={() => run("get_news", { refresh: true })}>
            {translate("Yenile")}
          </button>
        </div>
      ) : (
        <div class="news-grid">
          {news.slice(0, SHOWN).map((article, index) => (
            <div
              class="nc"
              key={article.url}
              role="link"
              tabIndex={0}
              style={{ "--i": index, backgroundImage: article.image ? `url(${JSON.stringify(article.image)})` : undefined }}
              onClick={() => open(article)}
              onKeyDown={(event) => event.key === "Enter" && open(article)}
            >
              <small>{`MINECRAFT · ${newsDate(article.date)}`}</small>
              <b>{article.title}</b>
              <span>{translate("Haberi oku →")}</span>
            </div>
          ))}
        </div>
      )}
      {news.length > 0 && s.news_error && <p class="lbl">{translate("Haberler yenilenemedi; mevcut liste gösteriliyor.")}</p>}
    </section>
  );
}
