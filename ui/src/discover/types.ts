// The answers of the mod and content commands, as this page reads them.

export interface ModrinthHit {
  project_id: string;
  title: string;
  description?: string;
  icon_url?: string | null;
  author?: string;
  downloads?: number;
  follows?: number;
  date_modified?: string;
  categories?: string[];
  versions?: string[];
}

export interface ModrinthSearchAnswer {
  hits?: ModrinthHit[];
  total_hits?: number;
}

export interface GalleryPicture {
  url: string;
  raw_url?: string;
  title?: string | null;
  description?: string | null;
}

export interface ModrinthProject {
  title: string;
  description: string;
  body?: string;
  icon_url?: string | null;
  downloads?: number;
  followers?: number;
  updated?: string;
  categories?: string[];
  game_versions?: string[];
  loaders?: string[];
  gallery?: GalleryPicture[];
}

export interface ModrinthVersion {
  id: string;
  version_number: string;
  version_type: string;
  game_versions: string[];
  loaders: string[];
  changelog?: string | null;
}

export interface ProjectDetail {
  project: ModrinthProject;
  versions: ModrinthVersion[];
  creators: { user?: { username?: string }; role?: string }[];
}

export interface InstalledMod {
  project_id: string;
  version_id: string;
  filename: string;
  user_selected: boolean;
  enabled: boolean;
}

export interface ModList {
  managed: InstalledMod[];
  external: string[];
}

export interface VersionChoice {
  recommended: string | null;
  compatible: ModrinthVersion[];
  incompatible: ModrinthVersion[];
}

export interface ModPlan {
  id: string;
  profile: string;
  mc: string;
  entries: InstalledMod[];
  installed: InstalledMod[];
  warnings: string[];
  total_bytes: number;
}

export interface ModsProgress {
  profile_id: string;
  filename: string;
  file_bytes?: number;
  file_total?: number;
  completed_bytes: number;
  total_bytes: number;
}

export interface CurseForgeRow {
  id: number;
  name: string;
  summary: string;
  logo?: { thumbnailUrl?: string } | null;
  authors?: { name: string }[];
  downloadCount: number;
  dateModified: string;
  categories?: { id: number; name: string }[];
  screenshots?: { url: string; title?: string }[];
}

export interface CurseForgeFile {
  id: number;
  displayName: string;
  releaseType: number;
  fileDate: string;
  fileLength: number;
}

export interface ContentVersion {
  id: string;
  version_number: string;
  version_type: string;
}
