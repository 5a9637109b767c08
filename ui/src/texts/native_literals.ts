// The native side's own words that the interface looks for in what it is sent (a status, a
// failure's text), to decide what to show or do. Each is written here once and registered with
// how much of a native text it stands for, so that a test holds every one of them to the texts
// the native sources send: a rewording on either side fails that test instead of silently
// changing what the interface does.

// How a literal stands in the native side's texts: a whole text, the start of one, or a piece of
// one; `holding` is a piece that the same text holds further on.
export type NativeLiteralUse = "whole" | "start" | "piece";

export interface NativeLiteral {
  readonly text: string;
  readonly use: NativeLiteralUse;
  readonly holding?: string;
}

const registered: NativeLiteral[] = [];

// Every literal below, in the order written.
export const NATIVE_LITERALS: readonly NativeLiteral[] = registered;

function literal<Text extends string>(text: Text, use: NativeLiteralUse, holding?: string): Text {
  registered.push(holding === undefined ? { text, use } : { text, use, holding });
  return text;
}

// The core's statuses while a Microsoft account is signed in, and while it waits for the player
// to finish that sign-in in the browser.
export const MICROSOFT_STATUS = literal("Microsoft", "start");
export const MICROSOFT_SIGN_IN_STATUS = literal("Microsoft giriş", "start");

// The core's statuses while a game starts: the start itself, the backup of the profile's
// settings just before it, and the downloads of its libraries, assets and game files.
export const GAME_STARTING = literal("Minecraft başlatılıyor", "start");
export const SETTINGS_BACKED_UP = literal("Profil ayarları yedeklendi.", "whole");
export const LIBRARIES_PROGRESS = literal("Kütüphaneler:", "start");
export const ASSETS_PROGRESS = literal("Oyun kaynakları:", "start");
export const GAME_DOWNLOAD_DOWNLOADING = "indiriliyor";
export const GAME_DOWNLOAD_START = literal("Minecraft ", "start", GAME_DOWNLOAD_DOWNLOADING);

// The end of the core's text for a game that ended with an error code.
export const GAME_FAILED = literal("hata koduyla kapandı", "piece");

// The native side's texts for an operation that ended because the player cancelled it; an error
// may carry one as its last cause ("…: İşlem iptal edildi.").
export const CANCELLED_TEXTS: readonly string[] = [
  literal("İşlem iptal edildi.", "whole"),
  literal("Mod kurulumu iptal edildi.", "whole"),
  literal("Java kurulumu iptal edildi.", "whole"),
  literal("Java kurulumu iptal edildi. Doğrulanmış arşiv sonraki deneme için saklandı.", "whole"),
  literal("Giriş iptal edildi.", "whole"),
];

// The native text a CurseForge request fails with when the service refuses the key in use.
export const KEY_REFUSED_TEXT = literal("CurseForge API anahtarı geçersiz veya yetkisiz.", "whole");

// The music service's failures that the player's view of it acts on: no account connected, a
// session that ended, too many requests. Looked for without their full stops, as a cause's
// message joined to its own cause drops it.
export const SPOTIFY_NOT_CONNECTED = literal("Spotify bağlı değil", "piece");
export const SPOTIFY_SESSION_ENDED = literal("Spotify oturumu sona erdi", "piece");
export const SPOTIFY_RATE_LIMITED = literal("Spotify çok fazla istek aldı", "piece");
