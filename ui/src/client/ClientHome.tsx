import type { JSX } from "preact";
import { useRef } from "preact/hooks";

import { ProductMark } from "../appearance/ProductMark";
import { NewsCard, newsDate, noNewsText } from "../home/NewsList";
import { CommunityLinks } from "../layout/CommunityLinks";
import { usePreferences } from "../preferences/context";
import type { ShellPage } from "../shell/page_types";
import { translateNative } from "../texts/native_texts";
import { translate } from "../texts/translate";
import { ClientIcon } from "./ClientIcon";
import { useSelectedEdition } from "./editions";
import { PlayButton } from "./PlayButton";
import { ServerPreview } from "./ServerPreview";
import { SkinAvatar } from "./SkinAvatar";

const NEWS_SHOWN = 5;

const EMBERS = Array.from({ length: 14 }, (_, ember) => ({
  left: `${(37 * ember + 11) % 100}%`,
  animationDuration: `${7 + ((13 * ember) % 9)}s`,
  animationDelay: `${-((1.7 * ember) % 9)}s`,
  width: `${2 + (ember % 3)}px`,
  height: `${2 + (ember % 3)}px`,
}));

// The pointer's place over the stage, from −1 to 1 on each axis.
export function stageOffset(x: number, y: number, rect: Pick<DOMRect, "left" | "top" | "width" | "height">): { lx: string; ly: string } {
  const clamp = (value: number) => Math.max(-1, Math.min(1, value));
  return {
    lx: clamp(((x - rect.left) / rect.width) * 2 - 1).toFixed(3),
    ly: clamp(((y - rect.top) / rect.height) * 2 - 1).toFixed(3),
  };
}

function NewsColumn({ news, s, run }: Pick<ShellPage, "news" | "s" | "run">) {
  return (
    <section class="zc-news" aria-label={translate("Son haberler")}>
      <div class="zc-news-head">
        <h2>
          <ClientIcon name="news" size={18} />
          {translate("Son haberler")}
        </h2>
        <button type="button" class="btn zc-tool" title={translate("Yenile")} aria-label={translate("Yenile")} disabled={s.news_loading} onClick={() => run("get_news", { refresh: true })}>
          ↻
        </button>
      </div>
      {news.length === 0 ? (
        <p class="zc-servers-note">{noNewsText(s)}</p>
      ) : (
        news.slice(0, NEWS_SHOWN).map((article, index) => (
          <NewsCard class="zc-news-card" key={article.url} article={article} index={index} run={run}>
            <b lang="en">{article.title}</b>
            <small>{newsDate(article.date)}</small>
          </NewsCard>
        ))
      )}
    </section>
  );
}

// The client's Play page: the player on a lit stage with the edition, the launch button, a few
// servers and the news.
export function ClientHome({ s, run, go, news, progress, notice }: Pick<ShellPage, "s" | "run" | "go" | "news" | "progress" | "notice">) {
  const { prefs, switchUi } = usePreferences();
  const stage = useRef<HTMLDivElement>(null);
  const edition = useSelectedEdition(s.busy);
  const account = s.accounts.find((candidate) => candidate.id === s.selected_account);
  const setOffset = (lx: string, ly: string) => {
    stage.current?.style.setProperty("--lx", lx);
    stage.current?.style.setProperty("--ly", ly);
  };
  const onMove = (event: PointerEvent) => {
    if (!stage.current) return;
    const { lx, ly } = stageOffset(event.clientX, event.clientY, stage.current.getBoundingClientRect());
    setOffset(lx, ly);
  };
  const back = translate("ZenvarLauncher'a dön");
  return (
    <div class="zc-home">
      <div class="zc-home-main">
        <div ref={stage} class={s.running ? "zc-stage running" : "zc-stage"} onPointerMove={onMove} onPointerLeave={() => setOffset("0", "0")}>
          <div class="zc-room" aria-hidden="true">
            <span class="zc-ceil" />
            <span class="zc-horizon" />
            <span class="zc-floor" />
          </div>
          {prefs.particles && (
            <div class="zc-embers" aria-hidden="true">
              {EMBERS.map((style, index) => (
                <span key={index} class="zc-ember" style={style as JSX.CSSProperties} />
              ))}
            </div>
          )}
          <div class="zc-stage-head">
            <div class="zc-stage-tags">
              <button type="button" class="zc-tag zc-edition-tag" title={translate("ZClient sürümleri")} onClick={() => go("editions")} translate={false}>
                {`MINECRAFT ${edition}`}
              </button>
              <span class="zc-tag zc-tag-brand" translate={false}>
                ZCLIENT
              </span>
            </div>
            <button type="button" class="zc-portal-back" title={back} aria-label={back} onClick={(event) => switchUi("launcher", { x: event.clientX, y: event.clientY })}>
              <ProductMark size={26} />
              <span translate={false}>
                <b>ZENVAR</b>
                <small>LAUNCHER</small>
              </span>
              <em>{back}</em>
              <span aria-hidden="true">←</span>
            </button>
          </div>
          <div class="zc-community">
            <CommunityLinks />
          </div>
          <div class="zc-player">
            <button
              type="button"
              class="zc-nametag"
              title={account ? translate("Hesap seç") : translate("Hesap ekle")}
              onClick={() => go("account")}
            >
              {account ? account.name : translate("Hesap ekle")}
            </button>
            <SkinAvatar account={account} />
          </div>
          <div class="zc-launch">
            <PlayButton s={s} run={run} go={go} edition={edition} progress={progress} />
            {s.busy && !s.running && <p class="zc-launch-line">{translateNative(s.status)}</p>}
          </div>
        </div>
        <ServerPreview s={s} run={run} go={go} notice={notice} />
      </div>
      <NewsColumn news={news} s={s} run={run} />
    </div>
  );
}
