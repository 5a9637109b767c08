import type { ComponentChildren, JSX, VNode } from "preact";
import { toChildArray } from "preact";
import { createPortal } from "preact/compat";
import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";

import { translate } from "../texts/translate";
import { filterByLabel, listPlacement, moveHighlight, type Placement } from "./select_logic";

interface OptionEntry {
  value: string;
  label: string;
  disabled: boolean;
  icon?: ComponentChildren;
}

export interface SelectChange {
  target: { value: string };
  currentTarget: { value: string };
}

interface SelectProps {
  children?: ComponentChildren;
  value?: string;
  defaultValue?: string;
  onChange?: (event: SelectChange) => void;
  id?: string;
  icon?: ComponentChildren;
  class?: string;
  disabled?: boolean;
  title?: string;
  "aria-label"?: string;
  "aria-labelledby"?: string;
}

type OptionProps = { value?: string; disabled?: boolean; icon?: ComponentChildren; children?: ComponentChildren; label?: string };

function textOf(children: ComponentChildren): string {
  return toChildArray(children)
    .map((child) => (typeof child === "object" ? textOf((child as VNode<{ children?: ComponentChildren }>).props.children) : String(child)))
    .join("");
}

// The options written inside the control: <option> elements, possibly in <optgroup>s, a
// disabled group disabling its options.
function gatherOptions(children: ComponentChildren, groupDisabled = false): OptionEntry[] {
  return toChildArray(children).flatMap((child) => {
    if (typeof child !== "object") return [];
    const node = child as VNode<OptionProps>;
    if (node.type === "optgroup") return gatherOptions(node.props.children, groupDisabled || Boolean(node.props.disabled));
    if (node.type !== "option") return [];
    const label = textOf(node.props.children);
    return [{ value: node.props.value ?? label, label, disabled: groupDisabled || Boolean(node.props.disabled), icon: node.props.icon }];
  });
}

// A button that opens a floating, searchable list of options, driven by pointer or keyboard.
export function Select(props: SelectProps) {
  const { value, defaultValue, onChange, id, icon, disabled, title } = props;
  const options = gatherOptions(props.children);
  const [ownValue, setOwnValue] = useState(defaultValue ?? "");
  const selectedValue = value ?? ownValue;
  const selected = options.find((option) => option.value === selectedValue);
  // The chosen option's label; a label the button cuts is read whole from its title.
  const shownLabel = selected?.label ?? options[0]?.label ?? translate("Seç");
  const [open, setOpen] = useState(false);
  const [search, setSearch] = useState("");
  const [highlight, setHighlight] = useState(0);
  const [place, setPlace] = useState<Placement | null>(null);
  const button = useRef<HTMLButtonElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const searchable = options.length > 8;
  const shown = searchable ? filterByLabel(options, search) : options;

  const placeList = () => {
    const rect = button.current!.getBoundingClientRect();
    setPlace(listPlacement(rect, window.innerWidth, window.innerHeight));
  };
  const openList = () => {
    if (disabled || open) return;
    placeList();
    setSearch("");
    setHighlight(Math.max(0, options.findIndex((option) => option.value === selectedValue)));
    setOpen(true);
  };
  const close = (focusButton: boolean) => {
    setOpen(false);
    if (focusButton) button.current?.focus();
  };
  const choose = (option: OptionEntry | undefined) => {
    if (!option || option.disabled) return;
    setOwnValue(option.value);
    onChange?.({ target: { value: option.value }, currentTarget: { value: option.value } });
    close(true);
  };

  useEffect(() => {
    if (!open) return;
    const onPointerDown = (event: PointerEvent) => {
      const target = event.target as Node;
      if (!list.current?.contains(target) && !button.current?.contains(target)) close(false);
    };
    document.addEventListener("pointerdown", onPointerDown, true);
    window.addEventListener("resize", placeList);
    window.addEventListener("scroll", placeList, true);
    return () => {
      document.removeEventListener("pointerdown", onPointerDown, true);
      window.removeEventListener("resize", placeList);
      window.removeEventListener("scroll", placeList, true);
    };
  }, [open]);

  useLayoutEffect(() => {
    if (open) list.current?.querySelector<HTMLElement>(".highlight")?.scrollIntoView?.({ block: "nearest" });
  }, [open, highlight, search]);

  const onKeyDown = (event: KeyboardEvent, onButton: boolean) => {
    if (!open) {
      if (onButton && [" ", "Enter", "ArrowDown", "ArrowUp"].includes(event.key)) {
        event.preventDefault();
        openList();
      }
      return;
    }
    switch (event.key) {
      case "Tab":
        close(false);
        return;
      case "Escape":
        event.preventDefault();
        event.stopPropagation();
        close(true);
        return;
      case "Enter":
        event.preventDefault();
        choose(shown[highlight]);
        return;
      case " ":
        if (!onButton) return;
        event.preventDefault();
        choose(shown[highlight]);
        return;
      case "ArrowDown":
      case "ArrowUp":
        event.preventDefault();
        if (shown.length > 0) setHighlight(moveHighlight(shown, highlight, event.key === "ArrowDown" ? 1 : -1));
        return;
      case "Home":
      case "End":
        event.preventDefault();
        if (shown.length > 0) setHighlight(event.key === "Home" ? 0 : shown.length - 1);
    }
  };

  const portalTarget = button.current?.closest("dialog") ?? document.body;
  const listStyle: JSX.CSSProperties | undefined = place
    ? { position: "fixed", top: `${place.top}px`, left: `${place.left}px`, width: `${place.width}px`, maxHeight: `${place.maxHeight}px` }
    : undefined;
  return (
    <>
      <button
        ref={button}
        type="button"
        id={id}
        class={props.class ? `ui-select ${props.class}` : "ui-select"}
        role="combobox"
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-label={props["aria-label"]}
        aria-labelledby={props["aria-labelledby"]}
        title={title ?? shownLabel}
        disabled={disabled}
        onClick={() => (open ? close(false) : openList())}
        onKeyDown={(event) => onKeyDown(event, true)}
      >
        <span class="ui-select-icon" aria-hidden="true">
          {icon ?? selected?.icon ?? "◇"}
        </span>
        <span class="ui-select-label">{shownLabel}</span>
        <span class="ui-select-caret" aria-hidden="true">
          ⌄
        </span>
      </button>
      {open &&
        createPortal(
          <div ref={list} class="ui-select-portal" role="listbox" style={listStyle} onKeyDown={(event) => onKeyDown(event, false)}>
            {searchable && (
              <input
                class="ui-select-search"
                type="search"
                autoFocus
                value={search}
                placeholder={translate("Listede ara…")}
                aria-label={translate("Seçeneklerde ara")}
                onInput={(event) => {
                  setSearch(event.currentTarget.value);
                  setHighlight(0);
                }}
              />
            )}
            {shown.map((option, index) => (
              <div
                key={option.value}
                role="option"
                aria-selected={option.value === selectedValue}
                aria-disabled={option.disabled}
                class={index === highlight ? "ui-select-option highlight" : "ui-select-option"}
                onPointerMove={() => setHighlight(index)}
                onClick={() => choose(option)}
              >
                {option.icon && <span class="ui-select-icon">{option.icon}</span>}
                <span class="ui-select-label" title={option.label}>
                  {option.label}
                </span>
                {option.value === selectedValue && <span class="ui-select-check">✓</span>}
              </div>
            ))}
            {shown.length === 0 && <div class="ui-select-empty">{translate("Sonuç bulunamadı.")}</div>}
          </div>,
          portalTarget,
        )}
    </>
  );
}
