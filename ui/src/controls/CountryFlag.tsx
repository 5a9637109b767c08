import { FLAGS, FlagPicture } from "./flags";

// A country's small flag; a country without one gets a globe.
export function CountryFlag({ code }: { code: string }) {
  if (!(code in FLAGS)) {
    return (
      <span class="flag flag-globe" aria-hidden="true">
        🌐
      </span>
    );
  }
  return <FlagPicture code={code} />;
}
