import type { ComponentChildren } from "preact";

import { Icon } from "../controls/Icon";

interface ControlButtonProps {
  label: string;
  icon: string;
  pressed?: boolean;
  class?: string;
  disabled?: boolean;
  onClick: () => void;
  children?: ComponentChildren;
}

// A transport button of the player: an icon named by its label, which is also its tooltip.
export function ControlButton({ label, icon, pressed, class: className, disabled, onClick, children }: ControlButtonProps) {
  return (
    <button type="button" class={className} aria-label={label} title={label} aria-pressed={pressed} disabled={disabled} onClick={onClick}>
      <Icon name={icon} />
      {children}
    </button>
  );
}
