// The recording commands through the program's command table, as the page calls them.

#include <gtest/gtest.h>

#include <future>

#include "audio_test_support.h"
#include "lib/command_table.h"
#include "lib/runtime.h"
#include "support/command_answer.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

mv::lib::Answer call(const mv::lib::App& app, const std::string& name, json args) {
  return mv::test::answer(app, name, std::move(args));
}

}  // namespace

TEST(RecordingCommands, RoundTripThroughTheTable) {
  auto runtime = std::make_shared<mv::lib::Runtime>();
  // The callback drops whatever the program sends to it; this test looks at the answers alone.
  mv::lib::App app(runtime, [](const std::string&, const json&) {});

  // The text decodes to "hello". The file saved here is used by the later steps, so its deletion
  // has to come last.
  auto saved = call(app, "save_temp_audio", {{"audioBase64", "aGVsbG8="}, {"extension", "webm"}});
  ASSERT_TRUE(saved.ok) << saved.value.dump();
  std::string path = saved.value.get<std::string>();
  EXPECT_EQ(mv::test::read_file(path), "hello");

  // The extension becomes part of a file name, so one with a path separator must be refused with a
  // typed error.
  auto refused = call(app, "save_temp_audio", {{"audioBase64", "aGVsbG8="}, {"extension", "../x"}});
  ASSERT_FALSE(refused.ok);
  EXPECT_EQ(refused.value["type"], "ValidationError");

  // 1.5 is no whole number of milliseconds. The error is a bare string here, not an object with a
  // `type` as above.
  auto fraction = call(app, "mix_meeting_audio", {{"micPath", path}, {"systemPath", path}, {"sysLeadMs", 1.5}});
  EXPECT_FALSE(fraction.ok);
  EXPECT_TRUE(fraction.value.is_string()) << fraction.value.dump();  // refused by the decoding

  auto support = call(app, "system_audio_support", json::object());
  ASSERT_TRUE(support.ok);
  EXPECT_EQ(support.value["supported"], false);

  // No capture was started in this test, so stopping must fail with this message.
  auto stop = call(app, "stop_system_audio_capture", json::object());
  ASSERT_FALSE(stop.ok);
  EXPECT_EQ(stop.value["message"], "No system-audio capture is running.");

  auto del = call(app, "delete_temp_audio", {{"path", path}});
  ASSERT_TRUE(del.ok);
  // Success without a result is answered as JSON null.
  EXPECT_TRUE(del.value.is_null());
  EXPECT_FALSE(fs::exists(path));
}
