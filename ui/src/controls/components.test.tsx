// @vitest-environment happy-dom
import { render } from "preact";
import { describe, expect, it, vi } from "vitest";

import { VolumeControl } from "../music/VolumeControl";
import { loadLanguage, setCurrentLanguage } from "../texts/translate";
import { CountryFlag } from "./CountryFlag";
import { Modal } from "./Modal";
import { RangeField } from "./RangeField";
import { Select } from "./Select";
import { renderRootForEachTest, root } from "../test_root";


renderRootForEachTest(() => document.querySelectorAll(".ui-select-portal").forEach((list) => list.remove()));

const options = (count: number) => Array.from({ length: count }, (_, index) => <option value={`v${index}`}>{`Seçenek ${index}`}</option>);
const key = (target: Element, name: string) => target.dispatchEvent(new KeyboardEvent("keydown", { key: name, bubbles: true, cancelable: true }));
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("Select", () => {
  it("offers a search field from nine options on, not for eight", async () => {
    render(<Select value="v0">{options(8)}</Select>, root);
    root.querySelector<HTMLButtonElement>(".ui-select")!.click();
    await flush();
    expect(document.querySelector(".ui-select-portal")).not.toBeNull();
    expect(document.querySelector(".ui-select-search")).toBeNull();
    render(null, root);
    render(<Select value="v0">{options(9)}</Select>, root);
    root.querySelector<HTMLButtonElement>(".ui-select")!.click();
    await flush();
    expect(document.querySelector(".ui-select-search")).not.toBeNull();
  });

  it("shows the first option for an unknown value and chooses by keyboard, wrapping past disabled ones", async () => {
    const chosen = vi.fn();
    render(
      <Select value="none" onChange={(event) => chosen(event.target.value)}>
        <option value="a">A</option>
        <optgroup disabled>
          <option value="b">B</option>
        </optgroup>
        <option value="c">C</option>
      </Select>,
      root,
    );
    const button = root.querySelector<HTMLButtonElement>(".ui-select")!;
    expect(button.querySelector(".ui-select-label")!.textContent).toBe("A");
    key(button, "ArrowDown");
    await flush();
    expect(document.querySelector(".highlight")!.textContent).toContain("A");
    key(button, "ArrowDown");
    await flush();
    expect(document.querySelector(".highlight")!.textContent).toContain("C");
    key(button, "ArrowDown");
    await flush();
    expect(document.querySelector(".highlight")!.textContent).toContain("A");
    key(button, "ArrowUp");
    await flush();
    key(button, "Enter");
    await flush();
    expect(chosen).toHaveBeenCalledWith("c");
    expect(document.querySelector(".ui-select-portal")).toBeNull();
  });

  it("places its list inside the dialog it sits in", async () => {
    render(
      <dialog open>
        <Select value="x">
          <option value="x">X</option>
        </Select>
      </dialog>,
      root,
    );
    root.querySelector<HTMLButtonElement>(".ui-select")!.click();
    await flush();
    expect(root.querySelector("dialog .ui-select-portal")).not.toBeNull();
  });
});

describe("Modal", () => {
  it("asks to close on Escape and its button, unless locked", async () => {
    const close = vi.fn();
    render(<Modal title="Başlık" onClose={close} />, root);
    key(root.querySelector("dialog")!, "Escape");
    root.querySelector<HTMLButtonElement>(".modal-close")!.click();
    expect(close).toHaveBeenCalledTimes(2);
    render(<Modal title="Başlık" onClose={close} locked />, root);
    key(root.querySelector("dialog")!, "Escape");
    expect(root.querySelector<HTMLButtonElement>(".modal-close")!.disabled).toBe(true);
    expect(close).toHaveBeenCalledTimes(2);
  });
});

describe("CountryFlag", () => {
  it("draws a known country and a globe for another", () => {
    render(<CountryFlag code="br" />, root);
    expect(root.querySelector("svg.flag")).not.toBeNull();
    render(<CountryFlag code="jp" />, root);
    expect(root.querySelector(".flag.flag-globe")!.textContent).toBe("🌐");
  });
});

describe("a cut label", () => {
  // The button cuts a long label with an ellipsis: its title keeps it whole, and the list's
  // options too; the control's own marks are no part of what it says.
  it("is read whole from the select's title, unless the select has a title of its own", async () => {
    const long = "Bir sürüm veya yükleyici seçin, ardından Oyna'ya basın";
    render(
      <Select value="v1" aria-label="Sürüm">
        <option value="v0">Kısa</option>
        <option value="v1">{long}</option>
      </Select>,
      root,
    );
    const button = root.querySelector<HTMLButtonElement>(".ui-select")!;
    expect(button.title).toBe(long);
    expect([...button.querySelectorAll("[aria-hidden=true]")].map((mark) => mark.textContent)).toEqual(["◇", "⌄"]);
    button.click();
    await flush();
    expect([...document.querySelectorAll(".ui-select-portal .ui-select-label")].map((label) => (label as HTMLElement).title)).toEqual(["Kısa", long]);
    render(
      <Select value="v1" title="Sıralama">
        <option value="v1">{long}</option>
      </Select>,
      root,
    );
    expect(root.querySelector<HTMLButtonElement>(".ui-select")!.title).toBe("Sıralama");
  });
});

describe("percentages of the controls", () => {
  it("are written the display language's way", async () => {
    await loadLanguage("de");
    setCurrentLanguage("de");
    try {
      render(
        <>
          <RangeField label="Ses" value={45} min={0} max={100} onChange={vi.fn()} />
          <VolumeControl volume={80} muted={false} onVolume={vi.fn()} onMute={vi.fn()} />
        </>,
        root,
      );
      const shown = [root.querySelector("output")!.textContent, root.querySelector(".mp-volume-value")!.textContent];
      expect(shown.map((text) => text!.replace(/[\u00a0\u202f]/g, " "))).toEqual(["45 %", "80 %"]);
    } finally {
      setCurrentLanguage("tr");
    }
  });
});
