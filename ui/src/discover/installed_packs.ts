import type { PackKind } from "./discover_rules";

// The resource, shader and data packs installed from the Discover page in this session, by
// source, profile and project: the page shows them installed in the profile it targets. The
// launcher keeps no record of which project a pack file came from, so a pack installed in an
// earlier session is offered again (installing it again replaces the file).
const installed = new Set<string>();

interface PackInstall {
  source: "modrinth" | "curseforge";
  profile: string;
  kind: PackKind;
  project: string;
}

const key = ({ source, profile, kind, project }: PackInstall) => JSON.stringify([source, profile, kind, project]);

export function rememberPackInstall(install: PackInstall): void {
  installed.add(key(install));
}

export function packInstalled(install: PackInstall): boolean {
  return installed.has(key(install));
}
