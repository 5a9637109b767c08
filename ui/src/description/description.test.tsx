// @vitest-environment jsdom
import { render } from "preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { allowedLink, isAllowedImageUrl, videoPageFor } from "./addresses";
import { fetchImageQueued, pictureAddress } from "./image_queue";
import ModContent from "./ModContent";
import { sanitiseDescription } from "./sanitise";

// Picture requests wait here until a test answers them.
const pending = vi.hoisted(() => [] as { url: string; answer: (value: unknown) => void; fail: (error: unknown) => void }[]);

vi.mock("../bridge", () => ({
  invoke: (command: string, args: { url: string }) =>
    command === "mods_fetch_image"
      ? new Promise((answer, fail) => pending.push({ url: args.url, answer, fail }))
      : Promise.reject(`unexpected ${command}`),
}));

// Every observed picture counts as near the view at once.
class NearObserver {
  constructor(private readonly near: (entries: { isIntersecting: boolean }[]) => void) {}
  observe() {
    this.near([{ isIntersecting: true }]);
  }
  disconnect() {}
}

function html(text: string): string {
  const box = document.createElement("div");
  box.append(sanitiseDescription(text));
  return box.innerHTML.replace(/\n/g, "");
}

describe("picture and link addresses", () => {
  it.each([
    ["https://cdn.modrinth.com/data/abc/icon.png", true],
    ["https://media.forgecdn.net/avatars/1/2.png", true],
    ["https://raw.githubusercontent.com/u/r/main/a.png", true],
    ["https://user-images.githubusercontent.com/1/a.gif", true],
    ["https://i.imgur.com/abc.png", true],
    ["https://github.com/user/repo/assets/1", true],
    ["https://github.com/user/repo/raw/a.png", false],
    ["http://cdn.modrinth.com/a.png", false],
    ["https://evil.cdn.modrinth.com/a.png", false],
    ["https://cdn.modrinth.com.evil.example/a.png", false],
    ["https://user:pw@cdn.modrinth.com/a.png", false],
    ["https://cdn.modrinth.com:8443/a.png", false],
    ["https://cdn.modrinth.com/a.png#x", false],
    ["/relative.png", false],
    ["not an address", false],
  ])("picture %s: %s", (address, allowed) => expect(isAllowedImageUrl(address)).toBe(allowed));

  it.each([
    ["https://modrinth.com/mod/sodium", "https://modrinth.com/mod/sodium"],
    ["https://www.curseforge.com/minecraft", "https://www.curseforge.com/minecraft"],
    ["https://GitHub.com/a/../b", "https://github.com/b"],
    ["https://youtu.be/x", "https://youtu.be/x"],
    ["https://vimeo.com/1", "https://vimeo.com/1"],
    ["http://modrinth.com/mod/sodium", null],
    ["https://curseforge.com/", null],
    ["https://www.modrinth.com/", null],
    ["https://github.com:444/", null],
    ["javascript:alert(1)", null],
    ["#fn1", null],
  ])("link %s gives %s", (address, result) => expect(allowedLink(address)).toBe(result));

  it.each([
    ["https://www.youtube.com/embed/abc?start=3", "https://www.youtube.com/watch?v=abc"],
    ["https://www.youtube-nocookie.com/embed/a%20b", "https://www.youtube.com/watch?v=a%2520b"],
    ["https://player.vimeo.com/video/123", "https://vimeo.com/123"],
    ["https://youtu.be/xyz", "https://youtu.be/xyz"],
    ["https://evil.example/embed/abc", null],
    ["http://www.youtube.com/embed/abc", null],
  ])("video %s opens %s", (address, page) => expect(videoPageFor(address)).toBe(page));
});

describe("a sanitised description", () => {
  // Hostile or unwanted input and what must be left of it.
  it.each([
    ["script with content", '<p>a</p><script>alert(1)</script><p>b</p>', "<p>a</p><p>b</p>"],
    ["style element", "<style>body{display:none}</style>text", "text"],
    ["form with its fields", '<form action="https://x"><input name="a">inside</form>after', "after"],
    ["svg with script", '<svg><script>alert(1)</script><text>t</text></svg>ok', "<p>ok</p>"],
    ["math", "<math><mi>x</mi></math>ok", "<p>ok</p>"],
    ["object and embed", '<object data="x.swf">o</object><embed src="x">ok', "<p>ok</p>"],
    ["audio", '<audio src="https://x/a.mp3">no</audio>ok', "<p>ok</p>"],
    ["font keeps its text", '<font color="red">kept</font>', "<p>kept</p>"],
    ["center and button keep their text", "<center><button>press</button></center>", "press"],
    ["event attributes", '<p onclick="alert(1)" onmouseover="x()">t</p>', "<p>t</p>"],
    ["style attribute with url(", '<p style="background:url(https://evil.example/x)">t</p>', "<p>t</p>"],
    ["id and other classes", '<p id="x" class="y">t</p>', "<p>t</p>"],
    ["srcset on source and img", '<picture><source srcset="https://evil.example/a.png"><img srcset="https://evil.example/b.png 2x" src="https://cdn.modrinth.com/a.png"></picture>', '<p><picture><source><img src="https://cdn.modrinth.com/a.png"></picture></p>'],
    ["picture on another host", '<img src="https://evil.example/track.png" alt="a">', '<img src="" alt="a">'],
    ["javascript link", '<a href="javascript:alert(1)">x</a>', "<p><a>x</a></p>"],
    ["http link", "[page](http://modrinth.com/mod/a)", "<p><a>page</a></p>"],
    ["link outside the list", "[page](https://evil.example/)", '<p><a href="">page</a></p>'],
    ["allowed link", "[page](https://modrinth.com/mod/a)", '<p><a href="https://modrinth.com/mod/a">page</a></p>'],
    ["data address picture", '<img src="data:image/png;base64,AAAA">', "<img>"],
    ["code class", '<code class="language-java">x</code><code class="hljs">y</code>', '<p><code class="language-java">x</code><code>y</code></p>'],
    ["fenced code block", "```java\nint a;\n```", '<pre><code class="language-java">int a;</code></pre>'],
    ["class values by element", '<ul class="contains-task-list x"><li class="task-list-item">a</li></ul><h2 class="sr-only">h</h2><h3 class="sr-only">g</h3>', '<ul><li class="task-list-item">a</li></ul><h2 class="sr-only">h</h2><h3>g</h3>'],
    ["aria references", '<table aria-labelledby="cap" aria-hidden="true"><tbody><tr><td>1</td></tr></tbody></table>', '<table aria-labelledby="user-content-cap"><tbody><tr><td>1</td></tr></tbody></table>'],
    ["data attributes", '<section data-footnotes="" data-x="1" class="footnotes">f</section>', '<section data-footnotes="" class="footnotes">f</section>'],
    ["cite over http", '<q cite="http://evil.example/">q</q>\n\n<blockquote cite="https://github.com/a">b</blockquote>', '<p><q cite="">q</q></p><blockquote cite="https://github.com/a">b</blockquote>'],
    ["frame from an unknown host", '<iframe src="https://evil.example/embed/x"><p>fallback</p></iframe>ok', "ok"],
    ["meta refresh and base", '<meta http-equiv="refresh" content="0;url=https://evil.example"><base href="https://evil.example/">ok', "<p>ok</p>"],
    ["link element", '<link rel="stylesheet" href="https://evil.example/s.css">ok', "ok"],
    ["comment", "a<!-- <img src=x onerror=alert(1)> -->b", "<p>ab</p>"],
    ["markup hidden in an attribute", '<img alt="<script>alert(1)</script>" src="https://cdn.modrinth.com/x.png">', '<img src="https://cdn.modrinth.com/x.png">'],
  ])("%s", (_, input, expected) => expect(html(input)).toBe(expected));

  it("turns embedded videos into links to their pages", () => {
    const root = sanitiseDescription('<iframe src="https://www.youtube.com/embed/abc?start=3">x</iframe><video src="https://player.vimeo.com/video/123"></video>');
    const links = [...root.querySelectorAll("a")].map((link) => [link.getAttribute("href"), link.textContent]);
    expect(links).toEqual([
      ["https://www.youtube.com/watch?v=abc", "Videoyu aç"],
      ["https://vimeo.com/123", "Videoyu aç"],
    ]);
  });

  it("renders the GitHub extensions", () => {
    const root = sanitiseDescription("| a | b |\n|---|---|\n| 1 | 2 |\n\n~~gone~~ https://github.com/x\n\n- [x] done\n\nNote[^1]\n\n[^1]: foot");
    expect(root.querySelector("table td")?.textContent).toBe("1");
    expect(root.querySelector("s")?.textContent).toBe("gone");
    expect(root.querySelector('a[href="https://github.com/x"]')).not.toBeNull();
    expect(root.querySelector("li.task-list-item")?.textContent?.trim()).toBe("done");
    expect(root.querySelector("input")).toBeNull();
    expect(root.textContent).toContain("foot");
  });

  it("unwraps table parts that stand outside a table", () => {
    const root = sanitiseDescription("<div><tr><td>cell</td></tr></div>");
    expect(root.querySelector("td, tr")).toBeNull();
    expect(root.textContent).toBe("cell");
  });
});

describe("the picture queue", () => {
  beforeEach(() => pending.splice(0));

  it("runs at most three requests at once and starts the next as one ends", async () => {
    const results = Array.from({ length: 12 }, (_, index) => fetchImageQueued(`https://cdn.modrinth.com/${index}.png`).catch(() => null));
    await Promise.resolve();
    expect(pending.map((request) => request.url)).toEqual([0, 1, 2].map((index) => `https://cdn.modrinth.com/${index}.png`));
    pending[0].answer({ mime: "image/png", data: "AAAA" });
    await vi.waitFor(() => expect(pending).toHaveLength(4));
    pending[1].fail("Görsel çok büyük.");
    await vi.waitFor(() => expect(pending).toHaveLength(5));
    expect(pending[4].url).toBe("https://cdn.modrinth.com/4.png");
    for (let index = 2; index < 12; index += 1) {
      await vi.waitFor(() => expect(pending.length).toBeGreaterThan(index));
      pending[index].answer({ mime: "image/png", data: "AAAA" });
    }
    expect(await results[11]).toEqual({ mime: "image/png", data: "AAAA" });
  });

  it.each([
    [{ mime: "image/png", data: "iVBORw==" }, "data:image/png;base64,iVBORw=="],
    [{ mime: "image/svg+xml", data: "PHN2Zz4=" }, null],
    [{ mime: "text/html", data: "PHA+" }, null],
    [{ mime: "image/gif", data: "not base64!" }, null],
    [{ mime: "image/jpeg", data: "abc" }, null],
  ])("answer %o is shown as %s", (image, address) => expect(pictureAddress(image)).toBe(address));
});

describe("a drawn description", () => {
  let root: HTMLElement;
  beforeEach(() => {
    pending.splice(0);
    (globalThis as { IntersectionObserver?: unknown }).IntersectionObserver = NearObserver;
    root = document.createElement("div");
    document.body.appendChild(root);
  });
  afterEach(() => {
    render(null, root);
    root.remove();
  });

  it("asks before opening links, fetches pictures natively and frames tables", async () => {
    const open = vi.fn();
    const enlarge = vi.fn();
    const text = [
      "[Sayfa](https://modrinth.com/mod/a) [Dış](https://evil.example/) <script>window.hacked = 1</script>",
      "",
      '<img src="https://cdn.modrinth.com/a.png" alt="Ekran"> <img src="https://evil.example/t.png">',
      "",
      "| a |\n|---|\n| 1 |",
    ].join("\n");
    render(<ModContent text={text} open={open} enlarge={enlarge} />, root);
    const content = root.querySelector(".mod-content.rich-content")!;
    const link = content.querySelector<HTMLButtonElement>("button.mod-link")!;
    expect(link.textContent).toBe("Sayfa ↗");
    link.click();
    expect(open).toHaveBeenCalledWith("https://modrinth.com/mod/a");
    expect([...content.querySelectorAll("span")].some((span) => span.textContent === "Dış")).toBe(true);
    expect(content.querySelector("script, a")).toBeNull();
    expect(content.querySelector(".image-blocked")?.textContent).toBe("Görsel güvenlik nedeniyle engellendi");
    expect(content.querySelector("div.markdown-table > table")).not.toBeNull();

    await vi.waitFor(() => expect(pending.map((request) => request.url)).toEqual(["https://cdn.modrinth.com/a.png"]));
    pending[0].answer({ mime: "image/png", data: "iVBORw==" });
    await vi.waitFor(() => expect(content.querySelector("img")).not.toBeNull());
    const picture = content.querySelector("img")!;
    expect(picture.getAttribute("src")).toBe("data:image/png;base64,iVBORw==");
    picture.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    expect(enlarge).toHaveBeenCalledWith("https://cdn.modrinth.com/a.png", "Ekran");
  });

  it("shows a picture of the wrong type as unavailable", async () => {
    render(<ModContent text={'<img src="https://i.imgur.com/x.png">'} open={vi.fn()} enlarge={vi.fn()} />, root);
    await vi.waitFor(() => expect(pending).toHaveLength(1));
    pending[0].answer({ mime: "text/html", data: "PHA+" });
    await vi.waitFor(() => expect(root.querySelector(".image-unavailable")?.textContent).toBe("Görsel yüklenemedi"));
  });
});
