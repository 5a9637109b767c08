import { useState } from "preact/hooks";

import { translate } from "../texts/translate";
import { familyPicture } from "./artwork";
import { FAMILY_INFO, familyGradient } from "./families";

// A family's poster: its gradient, key and title, and its picture over them while it loads.
export function VersionArtwork({ family, version }: { family: string; version?: string }) {
  const [failed, setFailed] = useState(false);
  const title = FAMILY_INFO[family]?.title;
  const picture = (version && familyPicture(version)) || familyPicture(family);
  return (
    <span class="v-artwork" style={{ background: familyGradient(family) }}>
      {picture && !failed && (
        <img
          src={picture}
          width={480}
          height={640}
          loading="lazy"
          decoding="async"
          alt={title ?? `Minecraft ${family}`}
          onError={() => setFailed(true)}
        />
      )}
      <span class="v-artwork-text">
        <b translate={false}>{family}</b>
        <small translate={false}>{title ?? translate("Minecraft Java Edition")}</small>
      </span>
    </span>
  );
}
