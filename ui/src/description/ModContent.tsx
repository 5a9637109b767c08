import type { ComponentChildren, JSX } from "preact";
import { createElement } from "preact";
import { useMemo } from "preact/hooks";

import { ProxiedImage } from "./ProxiedImage";
import { sanitiseDescription } from "./sanitise";

export interface ModContentProps {
  text: string;
  open: (link: string) => void;
  enlarge: (src: string, alt: string) => void;
}

interface Drawing {
  open: ModContentProps["open"];
  enlarge: ModContentProps["enlarge"];
}

function drawChildren(node: Node, drawing: Drawing): ComponentChildren[] {
  return [...node.childNodes].map((child, index) => drawNode(child, drawing, index));
}

// One node of the sanitised tree as a component: links become buttons that ask before anything
// opens, pictures come through the native fetch, and tables scroll in a frame of their own.
function drawNode(node: Node, drawing: Drawing, key: number): ComponentChildren {
  if (node.nodeType === Node.TEXT_NODE) return node.textContent;
  if (node.nodeType !== Node.ELEMENT_NODE) return null;
  const element = node as Element;
  const children = drawChildren(element, drawing);
  const name = element.localName;
  if (name === "a") {
    const href = element.getAttribute("href");
    if (!href) return <span key={key}>{children}</span>;
    return (
      <button key={key} type="button" class="mod-link" title={element.getAttribute("title") ?? undefined} onClick={() => drawing.open(href)}>
        {children} ↗
      </button>
    );
  }
  if (name === "img") {
    return <ProxiedImage key={key} src={element.getAttribute("src") ?? ""} alt={element.getAttribute("alt") ?? ""} enlarge={drawing.enlarge} />;
  }
  const attributes: Record<string, string | number> = { key };
  for (const attribute of element.attributes) attributes[attribute.name] = attribute.value;
  const drawn = createElement(name as keyof JSX.IntrinsicElements, attributes, ...children);
  return name === "table" ? (
    <div key={key} class="markdown-table">
      {drawn}
    </div>
  ) : (
    drawn
  );
}

// A mod's description or changelog, drawn from its sanitised tree.
export default function ModContent({ text, open, enlarge }: ModContentProps) {
  const tree = useMemo(() => sanitiseDescription(text), [text]);
  return <div class="mod-content rich-content">{drawChildren(tree, { open, enlarge })}</div>;
}
