/*
 * Checks that the result, argument and payload types named by the command and event tables are
 * described, then holds hand-written JSON against the described form. The first test walks both
 * tables with one shared catalog and reads its errors and records afterwards, so the walk has to
 * come first. The other tests build a value and compare its own JSON with the one derived through
 * core::to_json_value.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/record.h"
#include "lib/command_events.h"
#include "lib/command_table.h"
#include "modules/reports/appointments.h"
#include "modules/reports/in_progress.h"
#include "modules/transcription/system_audio_capture.h"

namespace mv::test {
namespace {

// The commands whose answer is any JSON the page stores (a document, an entry's data).
const std::set<std::string> kAnyJson = {};

TEST(CommandReplies, EveryReplyAndEventHasADescribedType) {
  core::TypeCatalog catalog;
  std::set<std::string> any_json;
  for (const auto& c : lib::program_commands().commands()) {
    std::string type = c.result(catalog);
    if (type == "json" || type == "optional<json>") any_json.insert(std::string(c.name));
    // The returned name is dropped; the call lets the catalog gather the type's records and errors
    // for the checks below.
    for (const auto& a : c.args) a.type(catalog);
  }
  for (const auto& e : lib::program_events()) e.payload(catalog);
  EXPECT_EQ(any_json, kAnyJson);
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(catalog.errors().empty()) << catalog.errors().front();
  for (const auto& r : catalog.records())
    for (const auto& f : r.fields) EXPECT_NE(f.type, "undescribed") << r.name << "." << f.key;
}

// The listings are written by hand for speed; the page is told their records' form.
template <class T>
void expect_written_as_record(const T& item) {
  nlohmann::json record(core::to_json_value(item));
  EXPECT_EQ(nlohmann::json(to_json(item)), record);
  std::string text;
  write_json(text, item);
  // dump() puts keys in alphabetical order, so write_json has to emit them in that order and with
  // the same escaping.
  EXPECT_EQ(text, record.dump());
}

TEST(CommandReplies, HandWrittenListingsAgreeWithTheirRecords) {
  reports::InProgressReport bare{"Anna", "Occupational Medicine", "Episode_1", "r.md"};
  reports::InProgressReport full = bare;
  full.status = reports::ReportStatus::Failed;
  full.error = "quota";
  full.title = "Intake";
  full.report_type = "intake";
  full.company = "Acme";
  full.arbodienst = "Arbo";
  full.appointment_datetime = "2026-01-02T10:00";
  full.created_at = 1700000000;
  full.deadline_hours = 48;
  full.can_retry = true;
  expect_written_as_record(bare);
  expect_written_as_record(full);

  reports::AppointmentEntry a{"Anna", "Occupational Medicine", "Episode_1", "r.md", "2026-01-02", false};
  expect_written_as_record(a);
  a.has_time = true;
  // The quotes make the text comparison cover escaping.
  a.title = "Intake \"one\"";
  a.report_type = "intake";
  expect_written_as_record(a);
}

TEST(CommandReplies, SystemAudioAnswersAgreeWithTheirRecords) {
  transcription::SystemAudioStartResult start{"/tmp/a.wav", 1700000000123};
  EXPECT_EQ(transcription::to_json(start), nlohmann::json(core::to_json_value(start)));
  for (float peak : {0.1f, 0.0f, std::numeric_limits<float>::infinity()}) {
    transcription::SystemAudioStopResult stop{"/tmp/a.wav", 1700000000123, peak};
    EXPECT_EQ(transcription::to_json(stop), nlohmann::json(core::to_json_value(stop))) << peak;
  }
}

}  // namespace
}  // namespace mv::test
