/*
 * Turns a case into YAML or JSON and back, with one field table for reading and another for
 * writing. Stored text is first read into `CaseRead`, which accepts two spellings of each time
 * key, and `finish` then checks that both times were seen and hands out the `CaseDefinition`.
 * Writing uses the table of `CaseDefinition` directly. Keys that neither table names are carried
 * along as extra fields, so a record that is read and written again keeps them.
 */
#include "modules/cases/case_record.h"

#include <utility>

#include "core/record.h"
#include "core/text.h"

namespace mv::cases {

namespace {

// The record as it is read: the two time fields may stand under either of their keys, so the
// reader keeps whether each was seen.
struct CaseRead {
  CaseDefinition c;
  // Needed beside the value because 0 is also the default: a stored time of 0 and a missing key
  // would otherwise look alike.
  bool has_created = false;
  bool has_updated = false;
  // Collected here because the read table works on members of `CaseRead`; `finish` moves it into
  // the case.
  std::map<std::string, core::Value> extra;
  static const core::Record<CaseRead>& record_spec();
};

// The target lies one level down, inside `c`, so the field is reached through a lambda that
// captures the member. The last function yields nothing, as `CaseRead` serves reading only.
core::CustomField<CaseRead> text_field(std::string CaseDefinition::*m) {
  return {[m](CaseRead& r, const core::YamlNode& n, core::YamlCtx& c) {
            return core::Codec<std::string>::read(r.c.*m, n, c);
          },
          [m](CaseRead& r, const core::JsonNode& n) { return core::Codec<std::string>::read(r.c.*m, n); },
          [](const CaseRead&) { return std::optional<core::Value>(); }};
}

// A time under one of its two keys; `canonical` names the field in the duplicate message.
core::CustomField<CaseRead> time_field(std::uint64_t CaseDefinition::*m, bool CaseRead::*seen,
                                       const std::string& canonical) {
  return {[m, seen, canonical](CaseRead& r, const core::YamlNode& n, core::YamlCtx& c) -> core::ReadStatus {
            // Both spellings share one flag, so "createdAt: 5" followed by "created_at: 6" fails
            // with "duplicate field `createdAt`" instead of letting the later value win.
            if (r.*seen) return c.at_map("duplicate field `" + canonical + "`");
            r.*seen = true;
            return core::Codec<std::uint64_t>::read(r.c.*m, n, c);
          },
          [m, seen, canonical](CaseRead& r, const core::JsonNode& n) -> core::ReadStatus {
            if (r.*seen) return std::unexpected("duplicate field `" + canonical + "`");
            r.*seen = true;
            return core::Codec<std::uint64_t>::read(r.c.*m, n);
          },
          [](const CaseRead&) { return std::optional<core::Value>(); }};
}

const core::Record<CaseRead>& CaseRead::record_spec() {
  // Built once, at the first call, and shared by later reads. Neither spelling of a time can be
  // demanded on its own, so a missing time is left for `finish` to report.
  static const auto spec =
      core::Record<CaseRead>("CaseDefinition")
          .custom("id", text_field(&CaseDefinition::id), true)
          .custom("label", text_field(&CaseDefinition::label), true)
          .custom("createdAt", time_field(&CaseDefinition::created_at, &CaseRead::has_created, "createdAt"))
          .custom("created_at", time_field(&CaseDefinition::created_at, &CaseRead::has_created, "createdAt"))
          .custom("updatedAt", time_field(&CaseDefinition::updated_at, &CaseRead::has_updated, "updatedAt"))
          .custom("updated_at", time_field(&CaseDefinition::updated_at, &CaseRead::has_updated, "updatedAt"))
          .custom("notes",
                  {// In front matter the notes are the body; a "notes" key there is passed over.
                   [](CaseRead&, const core::YamlNode&, core::YamlCtx&) -> core::ReadStatus { return {}; },
                   [](CaseRead& r, const core::JsonNode& n) {
                     return core::Codec<std::optional<std::string>>::read(r.c.notes, n);
                   },
                   [](const CaseRead&) { return std::optional<core::Value>(); }})
          .catch_all(&CaseRead::extra);
  return spec;
}

// A read error is passed on before the flags are looked at. A record lacking both times is
// reported for `createdAt`, the first one tested.
std::expected<CaseDefinition, std::string> finish(std::expected<CaseRead, std::string> r) {
  if (!r) return std::unexpected(std::move(r.error()));
  if (!r->has_created) return std::unexpected(std::string("missing field `createdAt`"));
  if (!r->has_updated) return std::unexpected(std::string("missing field `updatedAt`"));
  r->c.extra_fields = std::move(r->extra);
  return std::move(r->c);
}

}  // namespace

const core::Record<CaseDefinition>& CaseDefinition::record_spec() {
  // Names only the camel-case time keys, so a record read with "created_at" is written back with
  // "createdAt".
  static const auto spec = core::Record<CaseDefinition>("CaseDefinition", core::Absent::Omit)
                               .required("id", &CaseDefinition::id)
                               .required("label", &CaseDefinition::label)
                               .required("createdAt", &CaseDefinition::created_at)
                               .required("updatedAt", &CaseDefinition::updated_at)
                               .field("notes", &CaseDefinition::notes)
                               .omit_when_absent()
                               .catch_all(&CaseDefinition::extra_fields);
  return spec;
}

nlohmann::ordered_json to_json(const CaseDefinition& c) { return core::to_json_value(c); }

std::expected<std::string, std::string> case_to_yaml(const CaseDefinition& c) {
  // Clearing the notes makes the table omit their key. This is done on a copy, so the caller still
  // has the notes to write as the body.
  CaseDefinition copy = c;
  copy.notes.reset();
  return core::to_yaml_text(copy);
}

std::expected<CaseDefinition, std::string> case_from_yaml(std::string_view yaml) {
  return finish(core::from_yaml_text<CaseRead>(yaml));
}

std::expected<CaseDefinition, std::string> case_from_json_text(std::string_view json) {
  return finish(core::from_json_text<CaseRead>(json));
}

void apply_case_update(CaseDefinition& c, const std::optional<std::string>& label,
                       const std::optional<std::string>& notes) {
  // An absent label means "leave as it is", while an empty one is a value and is stored.
  if (label) c.label = *label;
  if (!notes) return;
  // Trimming only decides whether the notes are blank: "  " clears them, but " x " is stored with
  // its spaces.
  if (core::trim_white_space(*notes).empty()) {
    c.notes.reset();
  } else {
    c.notes = *notes;
  }
}

}  // namespace mv::cases
