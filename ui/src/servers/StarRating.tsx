import { useState } from "preact/hooks";

import { Icon } from "../controls/Icon";
import { translate } from "../texts/translate";

// Five stars; a click on the current rating clears it (0), any other star sets its number. The
// class is the look of the place it stands in, beside the stars' own.
export function StarRating({ rating, onRate, class: extra }: { rating: number; onRate: (stars: number) => void; class?: string }) {
  const [hovered, setHovered] = useState(0);
  const lit = hovered || rating;
  return (
    <div
      class={extra ? `star-rating ${extra}` : "star-rating"}
      role="radiogroup"
      aria-label={translate("Puanın")}
      onMouseLeave={() => setHovered(0)}
    >
      {[1, 2, 3, 4, 5].map((stars) => (
        <button
          key={stars}
          type="button"
          role="radio"
          class={stars <= lit ? "star lit" : "star"}
          aria-checked={stars === rating}
          aria-label={translate("{count} yıldız", { count: stars })}
          title={translate("{count} yıldız", { count: stars })}
          onMouseEnter={() => setHovered(stars)}
          onClick={() => onRate(stars === rating ? 0 : stars)}
        >
          <Icon name="star" />
        </button>
      ))}
    </div>
  );
}
