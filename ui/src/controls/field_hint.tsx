import { useId, useLayoutEffect, useRef, useState } from "preact/hooks";

// Whether the text fits the field while it is empty: measured in the field's own font against the
// room inside its padding. Where the page cannot measure (no canvas), it is taken to fit.
export function placeholderFits(field: HTMLInputElement, text: string): boolean {
  const measure = document.createElement("canvas").getContext?.("2d");
  if (!measure || field.clientWidth === 0) return true;
  const style = getComputedStyle(field);
  measure.font = `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
  const room = field.clientWidth - parseFloat(style.paddingLeft || "0") - parseFloat(style.paddingRight || "0");
  return measure.measureText(text).width <= room;
}

// A field's hint: its placeholder while the whole of it fits the empty field, otherwise a text
// shown under the field, which the field names as its description. A placeholder cut short would
// tell the player only half of it. Spread `field` on the input and place `hint` after the row.
export function useFieldHint(text: string) {
  const ref = useRef<HTMLInputElement>(null);
  const id = useId();
  const [fits, setFits] = useState(true);
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    let current = true;
    const check = () => {
      if (current) setFits(placeholderFits(element, text));
    };
    check();
    // The field's room changes with the window and the fonts' arrival; the hint shown under it
    // does not change the field's own width, so the two never chase each other.
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(check);
    observer?.observe(element);
    document.fonts?.ready.then(check, () => undefined);
    return () => {
      current = false;
      observer?.disconnect();
    };
  }, [text]);
  return {
    field: { ref, placeholder: fits ? text : undefined, "aria-describedby": fits ? undefined : id },
    hint: fits ? null : (
      <p class="lbl field-hint" id={id}>
        {text}
      </p>
    ),
  };
}
