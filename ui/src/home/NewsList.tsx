import type { ComponentChildren } from "preact";

import type { Run } from "../shell/page_types";
import type { AppState, NewsArticle } from "../shell/types";
import { formatLocale, translate } from "../texts/translate";

const SHOWN = 6;

// An article's date in the display language's form; a date that does not parse as it came.
export function newsDate(text: string): string {
  const parsed = new Date(text);
  return Number.isNaN(parsed.getTime()) ? text : parsed.toLocaleDateString(formatLocale());
}

// What stands where the news would: they are on their way, out of reach, or there are none.
export function noNewsText(s: AppState): string {
  if (s.news_loading) return translate("Haberler getiriliyor…");
  if (s.news_error) return translate("Haberlere şu anda ulaşılamıyor. İnternet bağlantını kontrol edip yeniden dene.");
  return translate("Henüz gösterilecek haber yok.");
}

// One article as a card that opens it in the browser (a click, or Enter); its picture, as the
// source gives it, is only the card's background. `index` staggers the cards' entrance.
export function NewsCard({ article, index, class: className, run, children }: { article: NewsArticle; index: number; class: string; run: Run; children: ComponentChildren }) {
  const open = () => run("open_external", { url: article.url });
  return (
    <div
      class={className}
      role="link"
      tabIndex={0}
      style={{ "--i": index, backgroundImage: article.image ? `url(${JSON.stringify(article.image)})` : undefined }}
      onClick={open}
      onKeyDown={(event) => event.key === "Enter" && open()}
    >
      {children}
    </div>
  );
}

// The latest official news as cards; their titles and pictures are shown as the source gives
// them, as text and as a background picture only.
export function NewsList({ news, s, run }: { news: readonly NewsArticle[]; s: AppState; run: Run }) {
  return (
    <section class="news">
      <h2>
        {translate("Son haberler")}
        {news.length > 0 && ` (${news.length})`}
      </h2>
      <p class="lbl">{translate("Resmi Minecraft duyuruları · Haberler kaynak dilinde gösterilir")}</p>
      {news.length === 0 ? (
        <div class="empty">
          <p>{noNewsText(s)}</p>
          <button type="button" class="btn" disabled={s.news_loading} onClick={() => run("get_news", { refresh: true })}>
            {translate("Yenile")}
          </button>
        </div>
      ) : (
        <div class="news-grid">
          {news.slice(0, SHOWN).map((article, index) => (
            <NewsCard class="nc" key={article.url} article={article} index={index} run={run}>
              <small>{`MINECRAFT · ${newsDate(article.date)}`}</small>
              <b>{article.title}</b>
              <span>{translate("Haberi oku →")}</span>
            </NewsCard>
          ))}
        </div>
      )}
      {news.length > 0 && s.news_error && <p class="lbl">{translate("Haberler yenilenemedi; mevcut liste gösteriliyor.")}</p>}
    </section>
  );
}
