import type { JSX } from "preact";
import { useEffect, useState } from "preact/hooks";

import type { Account } from "../shell/types";
import { FACES, faceRect, skinParts, type FaceName, type FaceRect, type Size, type SkinPart } from "./skin_avatar";
import { useAccountSkin } from "./skins";

// Where each part stands in the 16 × 32 unit figure, seen from the front.
const PLACES: Record<SkinPart["name"], { left: number; top: number }> = {
  head: { left: 4, top: 0 },
  body: { left: 4, top: 8 },
  "arm-r": { left: 0, top: 8 },
  "arm-l": { left: 12, top: 8 },
  "leg-r": { left: 4, top: 20 },
  "leg-l": { left: 8, top: 20 },
};

const units = (value: number) => `calc(var(--u) * ${value})`;

// Turns a flat face into its side of the box, around the box's centre.
function faceTransform(face: FaceName, { w, h, d }: Size, inflate: number): string {
  const half = (value: number) => units(value / 2 + inflate);
  switch (face) {
    case "f":
      return `translateZ(${half(d)})`;
    case "b":
      return `rotateY(180deg) translateZ(${half(d)})`;
    case "r":
      return `rotateY(-90deg) translateZ(${half(w)})`;
    case "l":
      return `rotateY(90deg) translateZ(${half(w)})`;
    case "t":
      return `rotateX(90deg) translateZ(${half(h)})`;
    case "u":
      return `rotateX(-90deg) translateZ(${half(h)})`;
  }
}

function Face({ rect, size, picture, oldFormat, inflate }: { rect: FaceRect; size: Size; picture: string | null; oldFormat: boolean; inflate: number }) {
  const style: JSX.CSSProperties = {
    width: units(rect.w),
    height: units(rect.h),
    left: units((size.w - rect.w) / 2),
    top: units((size.h - rect.h) / 2),
    transform: faceTransform(rect.face, size, inflate),
  };
  if (picture) {
    style.backgroundImage = `url(${JSON.stringify(picture)})`;
    style.backgroundSize = `${units(64)} ${units(oldFormat ? 32 : 64)}`;
    style.backgroundPosition = `${units(-rect.x)} ${units(-rect.y)}`;
  }
  return <span class={`zc-face zc-face-${rect.face}`} style={style} />;
}

// Whether the skin picture is the old 64 × 32 format, learnt once it has loaded.
function useOldFormat(picture: string | null): boolean {
  const [old, setOld] = useState(false);
  useEffect(() => {
    setOld(false);
    if (!picture) return;
    let current = true;
    const image = new Image();
    image.onload = () => current && setOld(image.naturalHeight === 32);
    image.src = picture;
    return () => {
      current = false;
    };
  }, [picture]);
  return old;
}

// The account's player as a small three-dimensional figure; a plain figure without a skin.
export function SkinAvatar({ account }: { account: Account | undefined }) {
  const skin = useAccountSkin(account);
  const picture = skin?.data_url ?? null;
  const oldFormat = useOldFormat(picture);
  const parts = skinParts(skin?.slim ?? false, oldFormat);
  return (
    <div class={picture ? "zc-avatar" : "zc-avatar plain"} aria-hidden="true">
      <div class="zc-avatar-figure">
        {parts.map((part) => {
          // A slim right arm keeps to the body's side.
          const offset = part.name === "arm-r" && part.size.w === 3 ? 1 : 0;
          const place = PLACES[part.name];
          const style: JSX.CSSProperties = {
            left: units(place.left + offset),
            top: units(place.top),
            width: units(part.size.w),
            height: units(part.size.h),
          };
          return (
            <div key={part.name} class={`zc-part zc-part-${part.name}`} style={style}>
              {FACES.map((face) => (
                <Face key={face} rect={faceRect(part.base, part.size, face)} size={part.size} picture={picture} oldFormat={oldFormat} inflate={0} />
              ))}
              {picture &&
                part.overlay &&
                FACES.map((face) => (
                  <Face key={`o${face}`} rect={faceRect(part.overlay!, part.size, face)} size={part.size} picture={picture} oldFormat={oldFormat} inflate={0.25} />
                ))}
            </div>
          );
        })}
      </div>
    </div>
  );
}
