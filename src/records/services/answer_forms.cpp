/*
 * Describes the Modrinth and CurseForge answers to a Describer. Each answer type has a
 * RecordTraits table that pairs JSON keys with members, and a describe_json overload that hands
 * that table to describe_record. Larger answers are built from smaller records, so a search answer
 * leads to its hits and a project page to its project, creators and versions. No read_json or
 * write_json is defined here, so the tables shape a description and not the data itself. The
 * tables stand before the overloads because an explicit specialisation must be declared before a
 * use that would instantiate it.
 */
#include "records/services/answer_forms.h"

#include "records/json/record.h"

namespace zenvar::json {

// Read as a platform sends them: a key that may be missing is optional, and other keys pass.
template <>
struct RecordTraits<ModrinthHit> : RecordOptions {
  static constexpr std::string_view name = "ModrinthHit";
  // Only project_id and title are required. The keys differ from those of ModrinthProjectInfo for
  // like data: a hit has "follows", "date_modified" and "versions" where the project has
  // "followers", "updated" and "game_versions", so entries can't be copied from one table to the
  // other.
  static constexpr auto fields =
      std::make_tuple(field("project_id", &ModrinthHit::project_id), field("title", &ModrinthHit::title),
                      field("description", &ModrinthHit::description, Absent::Optional),
                      field("icon_url", &ModrinthHit::icon_url, Absent::Optional),
                      field("author", &ModrinthHit::author, Absent::Optional),
                      field("downloads", &ModrinthHit::downloads, Absent::Optional),
                      field("follows", &ModrinthHit::follows, Absent::Optional),
                      field("date_modified", &ModrinthHit::date_modified, Absent::Optional),
                      field("categories", &ModrinthHit::categories, Absent::Optional),
                      field("versions", &ModrinthHit::versions, Absent::Optional));
};

template <>
struct RecordTraits<ModrinthSearchAnswer> : RecordOptions {
  static constexpr std::string_view name = "ModrinthSearchAnswer";
  // Both keys are optional, so even an empty object fits this form, and code that uses the
  // description must allow for an answer with no list at all.
  static constexpr auto fields =
      std::make_tuple(field("hits", &ModrinthSearchAnswer::hits, Absent::Optional),
                      field("total_hits", &ModrinthSearchAnswer::total_hits, Absent::Optional));
};

template <>
struct RecordTraits<GalleryPicture> : RecordOptions {
  static constexpr std::string_view name = "GalleryPicture";
  // Only "url" is required; a picture may come without a title, description or raw_url.
  static constexpr auto fields =
      std::make_tuple(field("url", &GalleryPicture::url), field("raw_url", &GalleryPicture::raw_url, Absent::Optional),
                      field("title", &GalleryPicture::title, Absent::Optional),
                      field("description", &GalleryPicture::description, Absent::Optional));
};

template <>
struct RecordTraits<ModrinthProjectInfo> : RecordOptions {
  static constexpr std::string_view name = "ModrinthProjectInfo";
  // title and description are the two required keys. description is stricter here than in
  // ModrinthHit, where it may be missing. The gallery entries take their shape from
  // GalleryPicture.
  static constexpr auto fields = std::make_tuple(
      field("title", &ModrinthProjectInfo::title), field("description", &ModrinthProjectInfo::description),
      field("body", &ModrinthProjectInfo::body, Absent::Optional),
      field("icon_url", &ModrinthProjectInfo::icon_url, Absent::Optional),
      field("downloads", &ModrinthProjectInfo::downloads, Absent::Optional),
      field("followers", &ModrinthProjectInfo::followers, Absent::Optional),
      field("updated", &ModrinthProjectInfo::updated, Absent::Optional),
      field("categories", &ModrinthProjectInfo::categories, Absent::Optional),
      field("game_versions", &ModrinthProjectInfo::game_versions, Absent::Optional),
      field("loaders", &ModrinthProjectInfo::loaders, Absent::Optional),
      field("gallery", &ModrinthProjectInfo::gallery, Absent::Optional));
};

template <>
struct RecordTraits<ModrinthProjectVersion> : RecordOptions {
  static constexpr std::string_view name = "ModrinthProjectVersion";
  // All keys but "changelog" are required, the two lists included: a version that fits no loader
  // would need an empty list, not a missing key.
  static constexpr auto fields = std::make_tuple(
      field("id", &ModrinthProjectVersion::id), field("version_number", &ModrinthProjectVersion::version_number),
      field("version_type", &ModrinthProjectVersion::version_type),
      field("game_versions", &ModrinthProjectVersion::game_versions),
      field("loaders", &ModrinthProjectVersion::loaders),
      field("changelog", &ModrinthProjectVersion::changelog, Absent::Optional));
};

template <>
struct RecordTraits<ModrinthUser> : RecordOptions {
  static constexpr std::string_view name = "ModrinthUser";
  // The lone field is still wrapped in std::make_tuple, so that fields is a tuple here as in the
  // larger records.
  static constexpr auto fields = std::make_tuple(field("username", &ModrinthUser::username, Absent::Optional));
};

template <>
struct RecordTraits<ModrinthCreator> : RecordOptions {
  static constexpr std::string_view name = "ModrinthCreator";
  // Optional at two levels: "user" may be missing, and a user that is present may still lack
  // "username".
  static constexpr auto fields = std::make_tuple(field("user", &ModrinthCreator::user, Absent::Optional),
                                                 field("role", &ModrinthCreator::role, Absent::Optional));
};

template <>
struct RecordTraits<ModrinthProjectPage> : RecordOptions {
  static constexpr std::string_view name = "ModrinthProjectPage";
  // The three parts are all required. "versions" holds full ModrinthProjectVersion records here,
  // while the same key in ModrinthHit is a list of strings.
  static constexpr auto fields = std::make_tuple(field("project", &ModrinthProjectPage::project),
                                                 field("creators", &ModrinthProjectPage::creators),
                                                 field("versions", &ModrinthProjectPage::versions));
};

template <>
struct RecordTraits<CurseForgeLogo> : RecordOptions {
  static constexpr std::string_view name = "CurseForgeLogo";
  // The CurseForge keys are in camel case and the members in snake case. The string alone fixes
  // the JSON key, so renaming the member leaves the described form as it was, but editing the
  // string changes it.
  static constexpr auto fields =
      std::make_tuple(field("thumbnailUrl", &CurseForgeLogo::thumbnail_url, Absent::Optional));
};

template <>
struct RecordTraits<CurseForgeAuthor> : RecordOptions {
  static constexpr std::string_view name = "CurseForgeAuthor";
  static constexpr auto fields = std::make_tuple(field("name", &CurseForgeAuthor::name));
};

template <>
struct RecordTraits<CurseForgeCategory> : RecordOptions {
  static constexpr std::string_view name = "CurseForgeCategory";
  // "isClass" is optional, which keeps a category that doesn't say apart from one that says false.
  // The same record serves both a project's categories and the list in CurseForgeCategories.
  static constexpr auto fields =
      std::make_tuple(field("id", &CurseForgeCategory::id), field("name", &CurseForgeCategory::name),
                      field("isClass", &CurseForgeCategory::is_class, Absent::Optional));
};

template <>
struct RecordTraits<CurseForgeScreenshot> : RecordOptions {
  static constexpr std::string_view name = "CurseForgeScreenshot";
  // A screenshot has fewer keys than a GalleryPicture, so the two platforms' pictures keep
  // separate forms.
  static constexpr auto fields = std::make_tuple(field("url", &CurseForgeScreenshot::url),
                                                 field("title", &CurseForgeScreenshot::title, Absent::Optional));
};

template <>
struct RecordTraits<CurseForgeProject> : RecordOptions {
  static constexpr std::string_view name = "CurseForgeProject";
  // Five keys are required: id, name, summary, downloadCount and dateModified. The logo and the
  // three lists may be missing. Here the download count is required, whereas both Modrinth forms
  // that carry one leave it optional.
  static constexpr auto fields = std::make_tuple(
      field("id", &CurseForgeProject::id), field("name", &CurseForgeProject::name),
      field("summary", &CurseForgeProject::summary), field("logo", &CurseForgeProject::logo, Absent::Optional),
      field("authors", &CurseForgeProject::authors, Absent::Optional),
      field("downloadCount", &CurseForgeProject::download_count),
      field("dateModified", &CurseForgeProject::date_modified),
      field("categories", &CurseForgeProject::categories, Absent::Optional),
      field("screenshots", &CurseForgeProject::screenshots, Absent::Optional));
};

template <>
struct RecordTraits<CurseForgePagination> : RecordOptions {
  static constexpr std::string_view name = "CurseForgePagination";
  // The total is optional inside an object that is itself optional in CurseForgeSearchAnswer, so a
  // reader of the form has two places to check before using the number.
  static constexpr auto fields =
      std::make_tuple(field("totalCount", &CurseForgePagination::total_count, Absent::Optional));
};

template <>
struct RecordTraits<CurseForgeSearchAnswer> : RecordOptions {
  static constexpr std::string_view name = "CurseForgeSearchAnswer";
  // "data" is a list of projects here but a list of categories in CurseForgeCategories; the shared
  // key is why the two answers need separate records.
  static constexpr auto fields =
      std::make_tuple(field("data", &CurseForgeSearchAnswer::data, Absent::Optional),
                      field("pagination", &CurseForgeSearchAnswer::pagination, Absent::Optional));
};

template <>
struct RecordTraits<CurseForgeCategories> : RecordOptions {
  static constexpr std::string_view name = "CurseForgeCategories";
  // Has no pagination field, unlike the search answer, so the form promises no total for
  // categories.
  static constexpr auto fields = std::make_tuple(field("data", &CurseForgeCategories::data, Absent::Optional));
};

template <>
struct RecordTraits<CurseForgeProjectPage> : RecordOptions {
  static constexpr std::string_view name = "CurseForgeProjectPage";
  // The project must be there, but its description may be missing, so a page can be shown with the
  // project alone.
  static constexpr auto fields =
      std::make_tuple(field("project", &CurseForgeProjectPage::project),
                      field("description", &CurseForgeProjectPage::description, Absent::Optional));
};

}  // namespace zenvar::json

namespace zenvar {

// The Tag argument only picks the overload by type, since a description needs no value of the
// record. Each record nested in another one in these tables has its own overload, and a newly
// nested type needs one as well.
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModrinthHit>) {
  return json::describe_record<ModrinthHit>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModrinthSearchAnswer>) {
  return json::describe_record<ModrinthSearchAnswer>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<GalleryPicture>) {
  return json::describe_record<GalleryPicture>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModrinthProjectInfo>) {
  return json::describe_record<ModrinthProjectInfo>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModrinthProjectVersion>) {
  return json::describe_record<ModrinthProjectVersion>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModrinthUser>) {
  return json::describe_record<ModrinthUser>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModrinthCreator>) {
  return json::describe_record<ModrinthCreator>(describer);
}
// The page's description draws on the project, creator and version records, and through them on
// GalleryPicture and ModrinthUser.
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModrinthProjectPage>) {
  return json::describe_record<ModrinthProjectPage>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<CurseForgeLogo>) {
  return json::describe_record<CurseForgeLogo>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<CurseForgeAuthor>) {
  return json::describe_record<CurseForgeAuthor>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<CurseForgeCategory>) {
  return json::describe_record<CurseForgeCategory>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<CurseForgeScreenshot>) {
  return json::describe_record<CurseForgeScreenshot>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<CurseForgeProject>) {
  return json::describe_record<CurseForgeProject>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<CurseForgePagination>) {
  return json::describe_record<CurseForgePagination>(describer);
}
// Reaches CurseForgeProject and CurseForgePagination through its two fields, and the logo, author,
// category and screenshot records through the project.
json::ShapeRef describe_json(json::Describer& describer, json::Tag<CurseForgeSearchAnswer>) {
  return json::describe_record<CurseForgeSearchAnswer>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<CurseForgeCategories>) {
  return json::describe_record<CurseForgeCategories>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<CurseForgeProjectPage>) {
  return json::describe_record<CurseForgeProjectPage>(describer);
}

}  // namespace zenvar
