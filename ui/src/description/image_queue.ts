import { invoke, type CachedImage } from "../bridge";

// At most this many picture requests run at a time across the whole interface; the others wait
// their turn, first come first served.
const MOST_AT_ONCE = 3;
let running = 0;
const waiting: (() => void)[] = [];

function takeSlot(): Promise<void> {
  if (running < MOST_AT_ONCE) {
    running += 1;
    return Promise.resolve();
  }
  return new Promise((resolve) => waiting.push(resolve));
}

function releaseSlot(): void {
  const next = waiting.shift();
  // The slot passes straight to the next waiter, so the count stays as it is.
  if (next) next();
  else running -= 1;
}

export async function fetchImageQueued(url: string): Promise<CachedImage> {
  await takeSlot();
  try {
    return await invoke("mods_fetch_image", { url });
  } finally {
    releaseSlot();
  }
}

const PICTURE_TYPES = new Set(["image/png", "image/jpeg", "image/webp", "image/gif"]);
const BASE64 = /^[A-Za-z0-9+/]*={0,2}$/;

// The picture as a data address, or null when its type is not a picture type or its data is not
// Base64: nothing else may reach an image element.
export function pictureAddress(image: CachedImage): string | null {
  if (typeof image?.mime !== "string" || !PICTURE_TYPES.has(image.mime)) return null;
  if (typeof image.data !== "string" || image.data.length % 4 !== 0 || !BASE64.test(image.data)) return null;
  return `data:${image.mime};base64,${image.data}`;
}
