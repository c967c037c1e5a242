/*
 * Ties the journal's structs to their JSON form through one table per struct, which pairs each key
 * with a member and marks the required ones. Reading and writing both hand over to the generic
 * record code in core, so a change of format is made in these tables.
 */
#include "modules/tracking/tracking_file.h"

#include "core/json_util.h"

namespace mv::tracking {

namespace {

// Arrays and objects may nest 127 deep in a tracking journal.
constexpr std::size_t kTrackingDepthLimit = 127;

}  // namespace

// The table is a function-local static: built once on the first call, also with several threads,
// and valid for the rest of the program. The order of its rows is the order in which keys are
// written.
const core::Record<Medication>& Medication::record_spec() {
  static const auto spec = core::Record<Medication>("Medication")
                               .json_object_only()
                               .required("id", &Medication::id)
                               .required("name", &Medication::name)
                               .field("dose", &Medication::dose)
                               .field("purpose", &Medication::purpose)
                               .field("note", &Medication::note);
  return spec;
}

// Some keys differ from their member names, such as "reportPath" for report_path. Changing a key
// string changes the stored format, so existing journals would no longer match.
const core::Record<TrackingEntry>& TrackingEntry::record_spec() {
  static const auto spec = core::Record<TrackingEntry>("TrackingEntry")
                               .json_object_only()
                               .required("id", &TrackingEntry::id)
                               .required("date", &TrackingEntry::date)
                               .field("time", &TrackingEntry::time)
                               .required("kind", &TrackingEntry::kind)
                               .required("title", &TrackingEntry::title)
                               .field("detail", &TrackingEntry::detail)
                               .field("reportPath", &TrackingEntry::report_path)
                               .field("attachments", &TrackingEntry::attachments)
                               .field("data", &TrackingEntry::data)
                               .required("createdAt", &TrackingEntry::created_at)
                               .required("updatedAt", &TrackingEntry::updated_at);
  return spec;
}

// None of these keys is marked required, unlike those that identify an entry or a medication.
const core::Record<TrackingFile>& TrackingFile::record_spec() {
  static const auto spec = core::Record<TrackingFile>("TrackingFile")
                               .json_object_only()
                               .field("entries", &TrackingFile::entries)
                               .field("medications", &TrackingFile::medications)
                               .field("medicationsConfirmedAt", &TrackingFile::medications_confirmed_at);
  return spec;
}

// The limit passed here is tied to the data limit in tracking_ops.cpp: 127 less the three levels
// around an entry's data leaves 124. Change both together.
std::expected<TrackingFile, std::string> parse_tracking_file(std::string_view text) {
  return core::from_json_text<TrackingFile>(text, kTrackingDepthLimit);
}

nlohmann::ordered_json to_ordered_json(const Medication& m) { return core::to_json_value(m); }
nlohmann::ordered_json to_ordered_json(const TrackingEntry& e) { return core::to_json_value(e); }
nlohmann::ordered_json to_ordered_json(const TrackingFile& f) { return core::to_json_value(f); }

std::string tracking_file_text(const TrackingFile& file) { return core::dump_pretty(to_ordered_json(file)); }

}  // namespace mv::tracking
