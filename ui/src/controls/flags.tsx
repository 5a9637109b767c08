import type { ComponentChildren } from "preact";

// Small 30 × 20 flags, drawn here: the languages' and the server countries'.

// A five-pointed star's outline around a centre, for the flags that carry one.
function star(cx: number, cy: number, radius: number): string {
  return Array.from({ length: 10 }, (_, point) => {
    const angle = -Math.PI / 2 + (point * Math.PI) / 5;
    const r = point % 2 === 0 ? radius : radius * 0.4;
    return `${(cx + r * Math.cos(angle)).toFixed(2)},${(cy + r * Math.sin(angle)).toFixed(2)}`;
  }).join(" ");
}

const bands = (colours: string[], upright = false) =>
  colours.map((fill, index) => {
    const size = (upright ? 30 : 20) / colours.length;
    return upright ? (
      <rect key={index} x={index * size} y="0" width={size} height="20" fill={fill} />
    ) : (
      <rect key={index} x="0" y={index * size} width="30" height={size} fill={fill} />
    );
  });

const usDots = Array.from({ length: 12 }, (_, index) => (
  <circle key={index} cx={1.6 + (index % 4) * 2.9} cy={1.6 + Math.floor(index / 4) * 2.9} r="0.55" fill="#fff" />
));

export const FLAGS: Record<string, ComponentChildren> = {
  tr: [
    <rect key="r" width="30" height="20" fill="#e30a17" />,
    <circle key="o" cx="11" cy="10" r="5" fill="#fff" />,
    <circle key="i" cx="12.3" cy="10" r="4" fill="#e30a17" />,
    <polygon key="s" points={star(17.6, 10, 2.4)} fill="#fff" transform="rotate(-18 17.6 10)" />,
  ],
  gb: [
    <rect key="b" width="30" height="20" fill="#012169" />,
    <path key="w" d="M0 0L30 20M30 0L0 20" stroke="#fff" stroke-width="4" />,
    <path key="r" d="M0 0L30 20M30 0L0 20" stroke="#c8102e" stroke-width="1.4" />,
    <path key="c" d="M15 0v20M0 10h30" stroke="#fff" stroke-width="6" />,
    <path key="x" d="M15 0v20M0 10h30" stroke="#c8102e" stroke-width="3.4" />,
  ],
  de: bands(["#000", "#dd0000", "#ffce00"]),
  es: bands(["#aa151b", "#f1bf00", "#f1bf00", "#aa151b"]),
  pt: [
    <rect key="g" width="12" height="20" fill="#006600" />,
    <rect key="r" x="12" width="18" height="20" fill="#ff0000" />,
    <circle key="d" cx="12" cy="10" r="3.6" fill="#ffcc00" stroke="#fff" stroke-width="0.6" />,
  ],
  fr: bands(["#0055a4", "#fff", "#ef4135"], true),
  it: bands(["#009246", "#fff", "#ce2b37"], true),
  pl: bands(["#fff", "#dc143c"]),
  in: [...(bands(["#ff9933", "#fff", "#138808"]) as ComponentChildren[]), <circle key="c" cx="15" cy="10" r="2.6" fill="none" stroke="#000080" stroke-width="0.7" />],
  ru: bands(["#fff", "#0039a6", "#d52b1e"]),
  us: [...(bands(["#b22234", "#fff", "#b22234", "#fff", "#b22234", "#fff", "#b22234"]) as ComponentChildren[]), <rect key="c" width="12" height="11.4" fill="#3c3b6e" />, ...usDots],
  nl: bands(["#ae1c28", "#fff", "#21468b"]),
  id: bands(["#ce1126", "#fff"]),
  br: [
    <rect key="g" width="30" height="20" fill="#009c3b" />,
    <polygon key="y" points="3,10 15,2 27,10 15,18" fill="#ffdf00" />,
    <circle key="b" cx="15" cy="10" r="4.4" fill="#002776" />,
  ],
  cl: [
    ...(bands(["#fff", "#d52b1e"]) as ComponentChildren[]),
    <rect key="s" width="10" height="10" fill="#0039a6" />,
    <polygon key="t" points={star(5, 5, 2.6)} fill="#fff" />,
  ],
};

export function FlagPicture({ code }: { code: string }) {
  return (
    <svg class="flag" viewBox="0 0 30 20" width="30" height="20" aria-hidden="true">
      {FLAGS[code]}
    </svg>
  );
}
