// The product's mark: a faceted gem holding a bold Z, drawn in the current brand colours.
export function ProductMark({ size, label }: { size: number; label?: string }) {
  return (
    <svg
      class="product-mark"
      viewBox="0 0 64 64"
      width={size}
      height={size}
      role={label ? "img" : undefined}
      aria-label={label}
      aria-hidden={label ? undefined : "true"}
    >
      <path class="mark-rim" d="M32 2.5l26 14.8v29.4L32 61.5 6 46.7V17.3z" />
      <path class="mark-face" d="M32 8.5l20.8 11.8v23.4L32 55.5 11.2 43.7V20.3z" />
      <path class="mark-facet" d="M32 8.5l20.8 11.8L32 32 11.2 20.3z" />
      <path class="mark-letter" d="M21.5 21.5h21L22 42.5h21" />
      <path class="mark-spark" d="M47 9.5l1.6 3.4 3.4 1.6-3.4 1.6L47 19.5l-1.6-3.4-3.4-1.6 3.4-1.6z" />
    </svg>
  );
}
