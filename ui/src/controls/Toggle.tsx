import type { JSX } from "preact";

// A switch: a check box drawn by the style sheet's "ui-toggle".
export function Toggle({ class: className, ...attributes }: JSX.InputHTMLAttributes<HTMLInputElement>) {
  return <input {...attributes} type="checkbox" class={className ? `ui-toggle ${className}` : "ui-toggle"} />;
}
