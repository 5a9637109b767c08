import DOMPurify, { type UponSanitizeAttributeHookEvent } from "dompurify";
import MarkdownIt from "markdown-it";
import footnotes from "markdown-it-footnote";
import taskLists from "markdown-it-task-lists";

import { translate } from "../texts/translate";
import { allowedLink, isAllowedImageUrl, videoPageFor } from "./addresses";

// Mod descriptions and changelogs come from the internet: Markdown with inline HTML (Modrinth)
// or HTML (CurseForge). They become an inert element tree that holds no script, frame, form,
// style or outside address of its own; the caller draws it with its own components.

const ALLOWED_ELEMENTS = [
  "a", "b", "blockquote", "br", "code", "dd", "del", "details", "div", "dl", "dt", "em", "h1", "h2", "h3", "h4",
  "h5", "h6", "hr", "i", "img", "ins", "kbd", "li", "ol", "p", "picture", "pre", "q", "rp", "rt", "ruby", "s",
  "samp", "section", "source", "span", "strike", "strong", "sub", "summary", "sup", "table", "tbody", "td", "tfoot",
  "th", "thead", "tr", "tt", "ul", "var",
];

// Elements that go together with everything inside them.
const REMOVED_WITH_CONTENT = ["script", "style", "iframe", "svg", "math", "form", "object", "embed", "video", "audio"];

const TABLE_PARTS = new Set(["tbody", "td", "th", "thead", "tfoot", "tr"]);

const LABELS = ["aria-describedby", "aria-label", "aria-labelledby"];

// Attributes by element, beyond `title`, which every element may carry. A value rule limits an
// attribute to the values it accepts.
type ValueRule = (value: string) => boolean;
const anyValue: ValueRule = () => true;
const exactly = (expected: string): ValueRule => (value) => value === expected;

const ATTRIBUTES: Record<string, Record<string, ValueRule>> = {
  a: { href: anyValue },
  img: { src: anyValue, alt: anyValue },
  td: { align: anyValue },
  th: { align: anyValue },
  code: { class: (value) => /^language-[\w+#.-]+$/.test(value) },
  blockquote: { cite: anyValue },
  del: { cite: anyValue },
  ins: { cite: anyValue },
  q: { cite: anyValue },
  div: { itemscope: anyValue, itemtype: anyValue },
  ...Object.fromEntries(["dl", "summary", "table"].map((name) => [name, Object.fromEntries(LABELS.map((label) => [label, anyValue]))])),
  ...Object.fromEntries(
    ["ol", "ul"].map((name) => [name, { ...Object.fromEntries(LABELS.map((label) => [label, anyValue])), class: exactly("contains-task-list") }]),
  ),
  li: { class: exactly("task-list-item") },
  h2: { class: exactly("sr-only") },
  section: { "data-footnotes": anyValue, class: exactly("footnotes") },
};

const ALL_ATTRIBUTES = [...new Set(["title", ...Object.values(ATTRIBUTES).flatMap((rules) => Object.keys(rules))])];

// An address whose scheme is not one of these is dropped; an address with no scheme before its
// first "/", "?" or "#" is relative and passes.
const SCHEMES: Record<string, readonly string[]> = { href: ["https"], src: ["https"], cite: ["http", "https"] };

function schemeAllowed(value: string, schemes: readonly string[]): boolean {
  const scheme = /^([^/?#]*?):/.exec(value.trim());
  return !scheme || schemes.includes(scheme[1].toLowerCase());
}

function keepAttribute(element: Element, event: UponSanitizeAttributeHookEvent): void {
  const name = event.attrName;
  const rule = name === "title" ? anyValue : ATTRIBUTES[element.localName]?.[name];
  const schemes = SCHEMES[name];
  if (!rule || !rule(event.attrValue) || (schemes && !schemeAllowed(event.attrValue, schemes))) {
    event.keepAttr = false;
    return;
  }
  if (name === "aria-describedby" || name === "aria-labelledby") event.attrValue = `user-content-${event.attrValue}`;
}

const purifier = DOMPurify();
purifier.addHook("uponSanitizeAttribute", keepAttribute);

const PURIFY_OPTIONS = {
  RETURN_DOM_FRAGMENT: true as const,
  ALLOWED_TAGS: ALLOWED_ELEMENTS,
  ALLOWED_ATTR: ALL_ATTRIBUTES,
  FORBID_CONTENTS: REMOVED_WITH_CONTENT,
  KEEP_CONTENT: true,
  ALLOW_DATA_ATTR: false,
  ALLOW_ARIA_ATTR: false,
  ALLOW_UNKNOWN_PROTOCOLS: false,
  ALLOWED_URI_REGEXP: /^(?:https?:|[^a-z]|[a-z+.-]+(?:[^a-z+.\-:]|$))/i,
};

const markdown = new MarkdownIt({ html: true, linkify: true }).use(footnotes).use(taskLists);

// Embedded videos become a link to the video's page, or nothing.
function rewriteVideos(root: ParentNode): void {
  for (const player of [...root.querySelectorAll("iframe, video")]) {
    const page = videoPageFor(player.getAttribute("src") ?? "");
    if (!page) {
      player.replaceWith(player.ownerDocument.createTextNode(""));
      continue;
    }
    const link = player.ownerDocument.createElement("a");
    link.setAttribute("href", page);
    link.textContent = translate("Videoyu aç");
    player.replaceWith(link);
  }
}

function unwrap(element: Element): void {
  element.replaceWith(...element.childNodes);
}

// Table parts only stand inside a table; outside one their content takes their place.
function unwrapStrayTableParts(root: ParentNode): void {
  for (const part of [...root.querySelectorAll([...TABLE_PARTS].join(","))]) {
    if (!part.parentElement?.closest("table")) unwrap(part);
  }
}

// Picture addresses stay only on the allowed hosts; every other address becomes an allowed
// link's normal form, or nothing.
function settleAddresses(root: ParentNode): void {
  for (const element of [...root.querySelectorAll("[src], [href], [cite]")]) {
    const src = element.getAttribute("src");
    if (src !== null) element.setAttribute("src", isAllowedImageUrl(src) ? src : "");
    for (const name of ["href", "cite"]) {
      const value = element.getAttribute(name);
      if (value !== null) element.setAttribute(name, allowedLink(value) ?? "");
    }
  }
}

// The description as a detached fragment holding only the allowed elements and attributes.
export function sanitiseDescription(text: string): DocumentFragment {
  // Without a working sanitiser the text would come back as it is: refuse instead.
  if (!purifier.isSupported) throw new Error("this page cannot sanitise descriptions");
  const rendered = markdown.render(text);
  // A document of its own, never shown: parsing it runs no script and loads nothing.
  const parsed = new DOMParser().parseFromString(rendered, "text/html");
  rewriteVideos(parsed.body);
  const fragment = purifier.sanitize(parsed.body, PURIFY_OPTIONS) ?? parsed.createDocumentFragment();
  unwrapStrayTableParts(fragment);
  settleAddresses(fragment);
  return fragment;
}
