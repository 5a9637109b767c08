import { useEffect } from "preact/hooks";

import { translate } from "../texts/translate";
import { useSpotifySnapshot } from "./hooks";
import { spotifySync } from "./spotify_sync";
import { SpotifyMark } from "./SpotifyMark";

const NOTICE_MS = 8_000;

// Why the radio stopped for Spotify; it goes away by itself after 8 seconds.
export function MusicNotice() {
  const { notice } = useSpotifySnapshot();
  useEffect(() => {
    if (!notice) return;
    const timer = setTimeout(() => spotifySync.dismissNotice(), NOTICE_MS);
    return () => clearTimeout(timer);
  }, [notice?.id]);
  if (!notice) return null;
  return (
    <div class="music-notice" role="status">
      <SpotifyMark />
      <span>
        {notice.reason === "changed"
          ? translate("Spotify'da başka bir şarkıya geçtiğin için launcher müziği durduruldu.")
          : translate("Spotify'da müzik çaldığı için launcher müziği durduruldu.")}
      </span>
      <button type="button" class="modal-close" aria-label={translate("Kapat")} onClick={() => spotifySync.dismissNotice()}>
        ×
      </button>
    </div>
  );
}
