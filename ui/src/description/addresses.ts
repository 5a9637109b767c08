// The outside addresses a mod description may use. Pictures are fetched by the native side from
// a few picture hosts; links open, after the user confirms, only on a few well-known sites.
// Host names are compared whole, so another subdomain of the same service does not pass.

const IMAGE_HOSTS = new Set([
  "cdn.modrinth.com",
  "media.forgecdn.net",
  "raw.githubusercontent.com",
  "user-images.githubusercontent.com",
  "i.imgur.com",
]);

const LINK_HOSTS = new Set(["modrinth.com", "www.curseforge.com", "github.com", "youtube.com", "www.youtube.com", "youtu.be", "vimeo.com"]);

const VIDEO_HOSTS = new Set(["youtube.com", "www.youtube.com", "www.youtube-nocookie.com", "youtu.be", "player.vimeo.com"]);

// An absolute https address without user, password or port; nothing else is considered.
function plainHttps(text: string): URL | null {
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return null;
  }
  if (url.protocol !== "https:" || url.username !== "" || url.password !== "" || url.port !== "") return null;
  return url;
}

export function isAllowedImageUrl(text: string): boolean {
  const url = plainHttps(text);
  if (!url || url.hash !== "" || text.includes("#")) return false;
  if (IMAGE_HOSTS.has(url.hostname)) return true;
  return url.hostname === "github.com" && url.pathname.split("/").includes("assets");
}

// The normalised address of an allowed link, or null.
export function allowedLink(text: string): string | null {
  const url = plainHttps(text);
  return url && LINK_HOSTS.has(url.hostname) ? url.href : null;
}

// Where an embedded video (an iframe or video element's address) can be watched instead, or
// null when it is not a known video host.
export function videoPageFor(source: string): string | null {
  const url = plainHttps(source);
  if (!url || !VIDEO_HOSTS.has(url.hostname)) return null;
  const segments = url.pathname.split("/");
  if (url.pathname.startsWith("/embed/")) return `https://www.youtube.com/watch?v=${encodeURIComponent(segments[2])}`;
  if (url.hostname === "player.vimeo.com") return `https://vimeo.com/${segments[segments.length - 1]}`;
  return url.href;
}
