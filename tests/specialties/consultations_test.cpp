// Consultation folders: creation and renaming.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/command_call.h"
#include "support/temp_dir.h"

namespace mv::specialties {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::call;

// The date goes in as free text because the command puts it behind "Consultation_" without
// checking its form; only characters that would break a path are refused.
json create_args(const std::string& vp, const std::string& date, const std::string& episode = "Ep 1") {
  return {{"patient", "Jan (1980-01-01)"},
          {"specialty", "Lab"},
          {"episode", episode},
          {"consultationDate", date},
          {"vaultPath", vp}};
}

// The two names differ in form: from is the whole folder name, such as "Consultation_2025-03-07",
// while date is the bare new date, such as "2025-04-01".
json rename_args(const std::string& vp, const std::string& from, const std::string& date) {
  return {{"patient", "Jan (1980-01-01)"}, {"specialty", "Lab"}, {"episode", "Ep 1"},
          {"consultation", from},          {"newDate", date},    {"vaultPath", vp}};
}

TEST(Consultations, CreateMakesTheWholeChainAndAcceptsAnExistingOne) {
  test::TempDir root;
  const std::string vp = (root / "vault").string();
  const fs::path episode = root / "vault/Jan (1980-01-01)/Lab/Ep 1";
  auto r = call("create_consultation", create_args(vp, "2025-03-07"));
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(r.value, "Consultation_2025-03-07");
  EXPECT_TRUE(fs::is_directory(episode / "Consultation_2025-03-07"));
  // The note marks the folder, so the second call must leave the existing folder as it is: had it
  // been removed and made again, n.md would be gone.
  root.write("vault/Jan (1980-01-01)/Lab/Ep 1/Consultation_2025-03-07/n.md", "x");
  r = call("create_consultation", create_args(vp, "2025-03-07"));
  EXPECT_EQ(r.value, "Consultation_2025-03-07");
  EXPECT_EQ(test::read_file(episode / "Consultation_2025-03-07/n.md"), "x");

  // The text is appended unchanged, so "7 March" gives "Consultation_7 March" and an empty date
  // leaves just the prefix. Renaming is stricter and insists on YYYY-MM-DD.
  EXPECT_EQ(call("create_consultation", create_args(vp, "7 March")).value, "Consultation_7 March");
  EXPECT_EQ(call("create_consultation", create_args(vp, "")).value, "Consultation_");
}

TEST(Consultations, CreateRefusals) {
  test::TempDir root;
  const std::string vp = (root / "vault").string();
  struct Case {
    json args;
    std::string type, message;
  };
  // A slash or backslash in the date would turn one folder name into several path parts, so the
  // finished name is refused under the label "Consultation". The last two cases show the same
  // error type for an empty episode and for a vault path with a ".." part.
  const Case cases[] = {
      {create_args(vp, "2025/03/07"), "ValidationError", "Consultation contains invalid path characters"},
      {create_args(vp, "2025\\03"), "ValidationError", "Consultation contains invalid path characters"},
      {create_args(vp, "x", ""), "ValidationError", "Episode cannot be empty"},
      {create_args("a/../b", "x"), "ValidationError", "Vuvod path must not contain '..' components"},
  };
  for (const auto& c : cases) {
    auto r = call("create_consultation", c.args);
    EXPECT_EQ(r.type(), c.type) << c.args;
    EXPECT_EQ(r.message(), c.message) << c.args;
  }
  // The vault folder itself was never made, which shows that each refusal above came before the
  // first folder was created.
  EXPECT_FALSE(fs::exists(root / "vault"));

  // A file under the folder's name is reported, not taken for a consultation.
  root.write("vault/Jan (1980-01-01)/Lab/Ep 1/Consultation_2025-03-07", "not a folder");
  auto r = call("create_consultation", create_args(vp, "2025-03-07"));
  EXPECT_EQ(r.type(), "FileReadError");
}

TEST(Consultations, RenameDateForm) {
  test::TempDir root;
  const std::string vp = (root / "vault").string();
  // Each value breaks the form in its own way: missing zero padding, slashes, a missing second
  // dash, a leading space, a letter in the day, and one digit too many. The message must quote the
  // input unchanged, leading space included.
  for (const char* bad : {"2025-3-7", "2025/03/07", "2025-0307", " 2025-03-07", "2025-03-0a", "2025-03-077"}) {
    auto r = call("rename_consultation", rename_args(vp, "Consultation_2025-03-01", bad));
    EXPECT_EQ(r.type(), "ValidationError") << bad;
    EXPECT_EQ(r.message(), std::string("Invalid date '") + bad + "': expected YYYY-MM-DD");
  }
  // Renaming to the same name succeeds without looking at the disk or the vault path.
  auto same = call("rename_consultation", rename_args("x/../y", "Consultation_2025-03-07", "2025-03-07"));
  ASSERT_TRUE(same.ok) << same.value;
  EXPECT_EQ(same.value, "Consultation_2025-03-07");
  EXPECT_FALSE(fs::exists(root / "vault"));
}

TEST(Consultations, RenameMovesContentAndNeverReplaces) {
  test::TempDir root;
  const std::string vp = (root / "vault").string();
  const fs::path ep = root / "vault/Jan (1980-01-01)/Lab/Ep 1";
  root.write("vault/Jan (1980-01-01)/Lab/Ep 1/Consultation_2025-03-07/2025-03-07_1405_note.md", "note");
  // The target folder is empty on purpose. A plain POSIX rename silently replaces an empty
  // directory, so the refusal below needs a check of its own and cannot be left to a rename error.
  fs::create_directories(ep / "Consultation_2025-04-01");

  auto r = call("rename_consultation", rename_args(vp, "Consultation_2025-03-07", "2025-04-01"));
  EXPECT_EQ(r.type(), "ValidationError");
  EXPECT_EQ(r.message(), "A consultation for 2025-04-01 already exists in this episode");
  EXPECT_TRUE(fs::exists(ep / "Consultation_2025-03-07/2025-03-07_1405_note.md"));

  // Only the form of the date is checked, not the calendar: month 13 and day 45 have the right
  // number of digits, so the rename goes through.
  r = call("rename_consultation", rename_args(vp, "Consultation_2025-03-07", "2025-13-45"));
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(r.value, "Consultation_2025-13-45");
  // Only the folder gets the new date. The note inside keeps its old name with 2025-03-07 in it,
  // so a file's date prefix may differ from that of its folder.
  EXPECT_EQ(test::read_file(ep / "Consultation_2025-13-45/2025-03-07_1405_note.md"), "note");
  EXPECT_FALSE(fs::exists(ep / "Consultation_2025-03-07"));

  // The previous step moved this folder away, so the source is now missing. The date is valid and
  // the target is free, which leaves the missing folder as the reason for the refusal.
  r = call("rename_consultation", rename_args(vp, "Consultation_2025-03-07", "2025-05-01"));
  EXPECT_EQ(r.type(), "FileNotFound");
  EXPECT_EQ(r.message(), "Consultation folder 'Consultation_2025-03-07' not found");
}

}  // namespace
}  // namespace mv::specialties
