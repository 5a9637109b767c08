import { useEffect, useRef, useState } from "preact/hooks";

import { translate } from "../texts/translate";
import { isAllowedImageUrl } from "./addresses";
import { fetchImageQueued, pictureAddress } from "./image_queue";

interface ProxiedImageProps {
  src: string;
  alt?: string;
  className?: string;
  silent?: boolean;
  enlarge?: (src: string, alt: string) => void;
}

// How close to the visible area a picture must come before it is fetched.
const NEAR_VIEW = "180px";

// What came of one address: its picture, or a failure.
type Outcome = { src: string; address: string | null };

// A remote picture, fetched by the native side once it nears the view and shown from memory;
// the web view never asks its host for it. Everything is kept per address, so a new address
// starts over and a late answer for an old one is dropped.
export function ProxiedImage({ src, alt = "", className, silent = false, enlarge }: ProxiedImageProps) {
  const allowed = isAllowedImageUrl(src);
  const [nearSrc, setNearSrc] = useState<string | null>(null);
  const [outcome, setOutcome] = useState<Outcome | null>(null);
  const placeholder = useRef<HTMLSpanElement>(null);
  const near = nearSrc === src;
  const shown = outcome?.src === src ? outcome : null;

  useEffect(() => {
    const element = placeholder.current;
    if (!allowed || near || !element) return;
    const observer = new IntersectionObserver((entries) => entries.some((entry) => entry.isIntersecting) && setNearSrc(src), {
      rootMargin: NEAR_VIEW,
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, [src, allowed, near]);

  useEffect(() => {
    if (!allowed || !near) return;
    let current = true;
    fetchImageQueued(src).then(
      (image) => current && setOutcome({ src, address: pictureAddress(image) }),
      () => current && setOutcome({ src, address: null }),
    );
    return () => {
      current = false;
    };
  }, [src, allowed, near]);

  const classes = className ? `mod-proxy-image ${className}` : "mod-proxy-image";
  if (!allowed) return silent ? null : <span class="image-blocked">{translate("Görsel güvenlik nedeniyle engellendi")}</span>;
  if (!shown) return <span ref={placeholder} class="image-skeleton" aria-label={translate("Görsel yükleniyor")} />;
  if (shown.address === null) return silent ? null : <span class="image-unavailable">{translate("Görsel yüklenemedi")}</span>;
  const activate = () => enlarge?.(src, alt);
  return (
    <img
      class={classes}
      src={shown.address}
      alt={alt}
      tabIndex={enlarge ? 0 : undefined}
      role={enlarge ? "button" : undefined}
      onError={() => setOutcome({ src, address: null })}
      onClick={enlarge ? activate : undefined}
      onKeyDown={
        enlarge
          ? (event) => {
              if (event.key !== "Enter" && event.key !== " ") return;
              event.preventDefault();
              activate();
            }
          : undefined
      }
    />
  );
}
