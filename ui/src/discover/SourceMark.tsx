// The two content sources' small marks, drawn here as simple symbols of our own beside their
// names: a green ring with a leaf for Modrinth, an orange block with a spark for CurseForge.
export function SourceMark({ source, size }: { source: "modrinth" | "curseforge"; size: number }) {
  if (source === "modrinth") {
    return (
      <svg class="source-mark" width={size} height={size} viewBox="0 0 24 24" aria-hidden="true">
        <circle cx="12" cy="12" r="9.5" fill="none" stroke="#1bd96a" stroke-width="2.5" />
        <path d="M8 15.5c0-4.5 3-7.5 8-8-0.5 5-3.5 8-8 8z" fill="#1bd96a" />
      </svg>
    );
  }
  return (
    <svg class="source-mark" width={size} height={size} viewBox="0 0 24 24" aria-hidden="true">
      <rect x="3" y="9" width="18" height="9" rx="2" fill="#f16436" />
      <path d="M12 2.5l1.6 3.6 3.9.4-2.9 2.5h-5.2l-2.9-2.5 3.9-.4z" fill="#f16436" />
      <rect x="8" y="18" width="8" height="3.5" rx="1" fill="#f16436" />
    </svg>
  );
}
