import { useEffect, useRef, useState } from "preact/hooks";

import { useFailureTeller } from "../activity/failure_teller";
import { useResting } from "../appearance/rest";
import { errorText, invoke } from "../bridge";
import { Icon } from "../controls/Icon";
import { translateNative } from "../texts/native_texts";
import { translate } from "../texts/translate";
import { ControlButton } from "./ControlButton";
import { useSpotifySnapshot } from "./hooks";
import type { NowPlaying, SpotifyStatus } from "./now_playing";
import { SeekBar } from "./SeekBar";
import { spotifySync } from "./spotify_sync";
import { SpotifyMark } from "./SpotifyMark";
import { VolumeControl } from "./VolumeControl";

const CONTROL_FOLLOW_UP_MS = 350;
const VOLUME_DELAY_MS = 350;
const REDRAW_MS = 500;

// The album picture through the native side, as a data address; none when there is no picture
// or it cannot be had.
function useAlbumPicture(image: string | null): string | null {
  const [picture, setPicture] = useState<string | null>(null);
  useEffect(() => {
    setPicture(null);
    if (!image) return;
    let live = true;
    invoke("mods_fetch_image", { url: image }).then(
      (answer) => live && setPicture(`data:${answer.mime};base64,${answer.data}`),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [image]);
  return picture;
}

// Redraws every half second while shown and the window does not rest, so that the position moves
// between polls; the end of a rest redraws at once.
export function useTicking(on: boolean): number {
  const [now, setNow] = useState(() => performance.now());
  const resting = useResting();
  useEffect(() => {
    if (!on || resting) return;
    setNow(performance.now());
    const timer = setInterval(() => setNow(performance.now()), REDRAW_MS);
    return () => clearInterval(timer);
  }, [on, resting]);
  return now;
}

function NowPlayingView({ now, syncedAt, control }: { now: NowPlaying; syncedAt: number; control: (action: string, value?: number) => void }) {
  const picture = useAlbumPicture(now.image);
  const clock = useTicking(now.is_playing);
  const [volume, setVolume] = useState(now.volume ?? 0);
  const volumeTimer = useRef<ReturnType<typeof setTimeout>>();
  const lastAudible = useRef(now.volume || 50);
  useEffect(() => setVolume(now.volume ?? 0), [now.volume]);
  useEffect(() => () => clearTimeout(volumeTimer.current), []);
  const progress = Math.min(now.duration_ms, now.progress_ms + (now.is_playing ? Math.max(0, clock - syncedAt) : 0));
  const changeVolume = (value: number) => {
    if (value > 0) lastAudible.current = value;
    setVolume(value);
    clearTimeout(volumeTimer.current);
    volumeTimer.current = setTimeout(() => control("volume", value), VOLUME_DELAY_MS);
  };
  return (
    <div class="mp-spotify-now">
      <div class="mp-cover">{picture ? <img src={picture} alt="" /> : <SpotifyMark />}</div>
      <b class="mp-title" title={now.title}>
        {now.title}
      </b>
      <small class="lbl mp-artists">{now.artists}</small>
      {now.device && (
        <small class="lbl mp-device">
          <Icon name="monitor" />
          {now.device}
        </small>
      )}
      <SeekBar label={translate("Parça konumu")} time={progress / 1000} duration={now.duration_ms / 1000} onSeek={(seconds) => control("seek", Math.round(seconds * 1000))} />
      <div class="mp-controls">
        <ControlButton label={translate("Karışık çal")} icon="shuffle" pressed={now.shuffle} onClick={() => control("shuffle", now.shuffle ? 0 : 1)} />
        <ControlButton label={translate("Önceki parça")} icon="prev" onClick={() => control("previous")} />
        <ControlButton
          class="mp-play"
          label={now.is_playing ? translate("Duraklat") : translate("Oynat")}
          icon={now.is_playing ? "pause" : "play"}
          onClick={() => control(now.is_playing ? "pause" : "play")}
        />
        <ControlButton label={translate("Sonraki parça")} icon="next" onClick={() => control("next")} />
        <button type="button" class="mp-open" aria-label={translate("Spotify'da aç")} title={translate("Spotify'da aç")} disabled={!now.url} onClick={() => control("open")}>
          ↗
        </button>
      </div>
      {now.volume !== null && <VolumeControl volume={volume} muted={false} onVolume={changeVolume} onMute={() => changeVolume(volume > 0 ? 0 : lastAudible.current)} />}
    </div>
  );
}

// The player's Spotify account: sign-in, what plays and its controls, and sign-out.
export function SpotifyTab() {
  const sync = useSpotifySnapshot();
  const tellFailure = useFailureTeller();
  const [status, setStatus] = useState<SpotifyStatus | null>(null);
  const [error, setError] = useState("");
  const [signingIn, setSigningIn] = useState(false);
  const followUp = useRef<ReturnType<typeof setTimeout>>();
  const live = useRef(true);

  const readStatus = () =>
    invoke("spotify_status", {}).then(
      (answer) => live.current && setStatus(answer),
      (failure: unknown) => {
        if (!live.current) return;
        setStatus({ connected: false, name: null, redirect_uri: "" });
        setError(errorText(failure));
      },
    );
  useEffect(() => {
    live.current = true;
    void readStatus();
    return () => {
      live.current = false;
      clearTimeout(followUp.current);
    };
  }, []);

  const signIn = async () => {
    setError("");
    setSigningIn(true);
    try {
      await invoke("spotify_login", {});
    } catch (failure) {
      // The sign-in waits for the browser: a player who closed the music player meanwhile learns
      // of its failure from the shell.
      if (live.current) setError(errorText(failure));
      else tellFailure(errorText(failure));
    }
    if (!live.current) return;
    setSigningIn(false);
    await readStatus();
    await spotifySync.refresh();
  };
  const signOut = async () => {
    await invoke("spotify_logout", {}).catch(() => undefined);
    await readStatus();
    await spotifySync.refresh();
  };
  const control = (action: string, value?: number) => {
    setError("");
    const sent =
      action === "open"
        ? invoke("open_external", { url: sync.now?.url ?? "" })
        : (action === "play" && spotifySync.yieldToSpotify(), invoke("spotify_control", { action, value: value ?? null }));
    sent.then(
      () => {
        clearTimeout(followUp.current);
        followUp.current = setTimeout(() => void spotifySync.poll(), CONTROL_FOLLOW_UP_MS);
      },
      (failure: unknown) => live.current && setError(errorText(failure)),
    );
  };

  const shownError = error || sync.error;
  const errorLine = shownError && (
    <p class="mp-error" role="alert">
      {translateNative(shownError)}
      <button
        type="button"
        class="modal-close"
        aria-label={translate("Kapat")}
        onClick={() => {
          setError("");
          spotifySync.clearError();
        }}
      >
        ×
      </button>
    </p>
  );
  if (!status) {
    return (
      <div class="mp-body mp-spotify">
        <p class="empty">{translate("Spotify kontrol ediliyor…")}</p>
      </div>
    );
  }
  if (!status.connected) {
    return (
      <div class="mp-body mp-spotify mp-spotify-connect">
        <SpotifyMark />
        <b>{translate("Spotify hesabını bağla")}</b>
        <p class="lbl">{translate("Çalan şarkıyı launcher içinde gör ve yönet.")}</p>
        <button type="button" class="btn primary mp-spotify-login" disabled={signingIn} onClick={signIn}>
          {signingIn ? translate("Tarayıcıda izin ver…") : translate("Spotify ile bağlan")}
        </button>
        {errorLine}
      </div>
    );
  }
  return (
    <div class="mp-body mp-spotify">
      {sync.now ? (
        <NowPlayingView now={sync.now} syncedAt={sync.syncedAt} control={control} />
      ) : (
        <p class="empty mp-spotify-idle">{translate("Şu an Spotify'da bir şey çalmıyor. Spotify uygulamasını açıp bir şarkı başlat.")}</p>
      )}
      {errorLine}
      <div class="mp-spotify-foot">
        <SpotifyMark />
        <span>{status.name ?? translate("Spotify")}</span>
        <button type="button" class="btn mp-spotify-logout" onClick={signOut}>
          {translate("Bağlantıyı kes")}
        </button>
      </div>
    </div>
  );
}
