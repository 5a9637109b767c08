import { describe, expect, it } from "vitest";

import { filterByLabel, listPlacement, moveHighlight } from "./select_logic";

describe("the drop-down list", () => {
  it("opens below the button when there is room, else above it, inside the window", () => {
    expect(listPlacement({ top: 100, bottom: 134, left: 50, width: 200 }, 1280, 830)).toEqual({ top: 140, left: 50, width: 240, maxHeight: 360 });
    const above = listPlacement({ top: 700, bottom: 734, left: 1200, width: 300 }, 1280, 830);
    expect(above).toEqual({ top: 700 - 360 - 6, left: 1280 - 300 - 8, width: 300, maxHeight: 360 });
    expect(listPlacement({ top: 4, bottom: 38, left: -20, width: 100 }, 400, 300).left).toBe(8);
  });

  it("moves the highlight around the enabled options and stops when none is", () => {
    const options = [{ disabled: false }, { disabled: true }, { disabled: false }];
    expect(moveHighlight(options, 0, 1)).toBe(2);
    expect(moveHighlight(options, 2, 1)).toBe(0);
    expect(moveHighlight(options, 0, -1)).toBe(2);
    expect(moveHighlight([{ disabled: true }, { disabled: true }], 0, 1)).toBe(0);
  });

  it("filters by the label with Turkish case rules", () => {
    const options = [{ label: "İzmir" }, { label: "Iğdır" }, { label: "Ankara" }];
    expect(filterByLabel(options, "izm").map((option) => option.label)).toEqual(["İzmir"]);
    expect(filterByLabel(options, "ığ").map((option) => option.label)).toEqual(["Iğdır"]);
    expect(filterByLabel(options, "")).toHaveLength(3);
  });
});

