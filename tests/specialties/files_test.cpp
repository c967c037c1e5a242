// Uploads into the vault, listings and deletions.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "modules/specialties/attached_files.h"
#include "modules/specialties/time_stamps.h"
#include "support/command_call.h"
#include "support/temp_dir.h"

namespace mv::specialties {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::call;

const LocalTime kDay = local_time_at(1741352710, 0);  // 2025-03-07, midday in Europe

// Expected names take their date from the same kDay that is handed to copy_into_folder, so prefix
// and expectation agree on any machine and a run across midnight changes nothing.
std::string day() { return local_date(kDay); }

TEST(Uploads, NamesAreNumberedAndNothingIsReplaced) {
  test::TempDir t;
  const fs::path folder = t / "target";
  fs::create_directories(folder);
  struct Case {
    std::string source;
    std::vector<std::string> names;  // first upload, second, third
  };
  // The number goes before the last extension, so "archive.tar.gz" becomes "archive.tar (1).gz". A
  // name with no extension, with only a leading dot or with nothing after its last dot gets "_1"
  // at the end instead, and "ends." loses its trailing dot once it is numbered.
  const Case cases[] = {
      {"Lab results.pdf", {"Lab results.pdf", "Lab results (1).pdf", "Lab results (2).pdf"}},
      {"archive.tar.gz", {"archive.tar.gz", "archive.tar (1).gz", "archive.tar (2).gz"}},
      {"README", {"README", "README_1", "README_2"}},
      {".profile", {".profile", ".profile_1", ".profile_2"}},
      {"ends.", {"ends.", "ends_1", "ends_2"}},
  };
  for (const auto& c : cases) {
    const fs::path source = t.write("src/" + c.source, "content of " + c.source);
    for (const auto& expected : c.names) {
      // The same source goes into the same folder three times, so each round meets the names taken
      // by the rounds before. The result is the bare file name with the date in front, not a path,
      // and has to be joined to the folder for reading.
      auto r = copy_into_folder(folder, source.string(), "uploaded_file", kDay);
      ASSERT_TRUE(r) << r.error().text();
      EXPECT_EQ(*r, day() + "_" + expected);
      EXPECT_EQ(test::read_file(folder / *r), "content of " + c.source);
    }
    // The upload copies and does not move: after three rounds the source is still there with its
    // content.
    EXPECT_EQ(test::read_file(source), "content of " + c.source);
  }
  // A folder takes a name like a file; numbering starts again at 1 and takes the first free one.
  fs::remove(folder / (day() + "_Lab results (1).pdf"));
  fs::create_directories(folder / (day() + "_Lab results (3).pdf"));
  // The plain name and (2) are still taken, so the search starting at 1 stops at the gap (1) and
  // does not continue after the highest number in use.
  auto again = copy_into_folder(folder, (t / "src/Lab results.pdf").string(), "uploaded_file", kDay);
  EXPECT_EQ(*again, day() + "_Lab results (1).pdf");
  // A dangling link holds its name too: it is never written through.
  fs::create_symlink(t / "nowhere", folder / (day() + "_link.txt"));
  // fs::exists follows links and reports false for a dangling one, so a check with it alone would
  // call this name free. Opening the name for writing could then create the link's target, which
  // the last check rules out.
  auto linked = copy_into_folder(folder, t.write("src/link.txt", "l").string(), "uploaded_file", kDay);
  EXPECT_EQ(*linked, day() + "_link (1).txt");
  EXPECT_FALSE(fs::exists(t / "nowhere"));
}

TEST(Uploads, SourcesThatAreNotRegularFiles) {
  test::TempDir t;
  fs::create_directories(t / "target");
  fs::create_directories(t / "a folder");
  // Opening a fifo for reading blocks until a writer appears, and /dev/zero has no end. A copy
  // that did not look at the file type first would hang on either one instead of failing this
  // test.
  ASSERT_EQ(::mkfifo((t / "fifo").c_str(), 0600), 0);
  for (const fs::path& source : {t / "a folder", t / "fifo", fs::path("/dev/zero")}) {
    auto r = copy_into_folder(t / "target", source.string(), "attachment", kDay);
    ASSERT_FALSE(r) << source;
    EXPECT_EQ(r.error().kind(), core::ErrorKind::FileReadError) << source;
  }
  // A missing source has its own kind, FileNotFound, so callers can tell it from a source that
  // exists but is not a regular file.
  auto missing = copy_into_folder(t / "target", (t / "missing.pdf").string(), "attachment", kDay);
  EXPECT_EQ(missing.error().kind(), core::ErrorKind::FileNotFound);
  EXPECT_EQ(missing.error().text(), "Source file '" + (t / "missing.pdf").string() + "' not found");
  // None of the four refusals may leave an empty or partial file in the target under a reserved
  // name.
  EXPECT_TRUE(fs::is_empty(t / "target"));
}

TEST(Uploads, CommandsFindOrMakeTheirFolders) {
  test::TempDir t;
  const std::string vp = (t / "vault").string();
  const std::string source = t.write("in/scan.pdf", "pdf").string();

  // Attachments: the whole chain is created.
  auto r = call("upload_episode_attachment", {{"patient", "Jan (1980-01-01)"},
                                              {"specialty", "Lab"},
                                              {"episode", "Ep"},
                                              {"sourcePath", source},
                                              {"vaultPath", vp}});
  // This has to stop the test on failure: the value of a refused call is not the file name, and
  // reading it as a string below could throw.
  ASSERT_TRUE(r.ok) << r.value;
  // The answer is a file name without folders, so the caller has to know the folder it belongs to.
  EXPECT_EQ(r.value.get<std::string>().find('/'), std::string::npos);
  EXPECT_TRUE(fs::exists(t / "vault/Jan (1980-01-01)/Lab/Ep/Attachments" / r.value.get<std::string>()));

  // Specialty files: the folders must exist, and nothing is created.
  r = call("upload_specialty_file",
           {{"patient", "Piet (1970-01-01)"}, {"specialtyName", "Lab"}, {"sourcePath", source}, {"vaultPath", vp}});
  // The patient folder is looked for before the specialty folder, so a missing person is reported
  // as such. The next call uses Jan, whose folder exists thanks to the attachment upload above,
  // and therefore gets as far as the specialty.
  EXPECT_EQ(r.message(), "Patient folder 'Piet (1970-01-01)' not found");
  r = call("upload_specialty_file",
           {{"patient", "Jan (1980-01-01)"}, {"specialtyName", "ENT"}, {"sourcePath", source}, {"vaultPath", vp}});
  EXPECT_EQ(r.type(), "FileNotFound");
  EXPECT_EQ(r.message(), "Specialty folder 'ENT' not found for patient 'Jan (1980-01-01)'");
  EXPECT_FALSE(fs::exists(t / "vault/Jan (1980-01-01)/ENT"));
  // This succeeds because the attachment upload already made Jan's Lab folder; the steps of this
  // test depend on their order.
  r = call("upload_specialty_file",
           {{"patient", "Jan (1980-01-01)"}, {"specialtyName", "Lab"}, {"sourcePath", source}, {"vaultPath", vp}});
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_TRUE(fs::is_regular_file(t / "vault/Jan (1980-01-01)/Lab" / r.value.get<std::string>()));

  // Consultation files: a missing source leaves the new folder behind.
  json cargs = {{"patient", "Jan (1980-01-01)"},
                {"specialty", "Lab"},
                {"episode", "Ep"},
                {"consultation", "Consultation_2025-03-07"},
                {"sourcePath", (t / "none.pdf").string()},
                {"vaultPath", vp}};
  // The consultation folder is made before the source is opened, so the call fails and still
  // changes the disk. Callers cannot take an error to mean that nothing was created.
  r = call("upload_consultation_file", cargs);
  EXPECT_EQ(r.message(), "Source file '" + (t / "none.pdf").string() + "' not found");
  EXPECT_TRUE(fs::is_directory(t / "vault/Jan (1980-01-01)/Lab/Ep/Consultation_2025-03-07"));

  // Segment checks come first, with their labels.
  cargs["consultation"] = "../up";
  // The source in cargs is still missing, yet the answer is about the consultation name, so the
  // segment check runs before the file is looked at.
  EXPECT_EQ(call("upload_consultation_file", cargs).message(), "Consultation contains invalid path characters");
  // Both the patient and the vault path are bad here. The message about the patient shows that
  // segments are checked before the vault path.
  r = call("upload_specialty_file",
           {{"patient", ""}, {"specialtyName", "Lab"}, {"sourcePath", source}, {"vaultPath", "../x"}});
  EXPECT_EQ(r.message(), "Patient name cannot be empty");
  // No vault path is given at all, and the segment message still comes first. The label depends on
  // the command: "Specialty name" here, plain "Specialty" for the attachment upload below.
  r = call("upload_specialty_file", {{"patient", "P"}, {"specialtyName", "a\\b"}, {"sourcePath", source}});
  EXPECT_EQ(r.message(), "Specialty name contains invalid path characters");
  r = call("upload_episode_attachment",
           {{"patient", "P"}, {"specialty", "a/b"}, {"episode", "E"}, {"sourcePath", source}});
  EXPECT_EQ(r.message(), "Specialty contains invalid path characters");
}

TEST(Listings, OrderFilterAndMissingFolders) {
  test::TempDir t;
  const std::string vp = (t / "vault").string();
  const fs::path lab = t / "vault/Jan (1980-01-01)/Lab";
  for (const char* name : {"a.pdf", "B.pdf", "_x.md", ".hidden", ".report.job.json", "two..dots.txt"})
    t.write(std::string("vault/Jan (1980-01-01)/Lab/") + name, "x");
  fs::create_directories(lab / "Episode 1");
  fs::create_symlink(lab / "a.pdf", lab / "link.pdf");
  fs::create_symlink(lab / "Episode 1", lab / "folder-link");
  fs::create_symlink(lab / "gone", lab / "broken");

  auto r = call("get_specialty_files", {{"patient", "Jan (1980-01-01)"}, {"specialtyName", "Lab"}, {"vaultPath", vp}});
  ASSERT_TRUE(r.ok) << r.value;
  // The order is by byte value, so capitals come first, then the underscore, then small letters:
  // B, _, a. Left out are names starting with a dot, the folder, the link to a folder and the
  // broken link; a link to a regular file counts as a file.
  EXPECT_EQ(r.value, json({"B.pdf", "_x.md", "a.pdf", "link.pdf", "two..dots.txt"}));

  fs::create_directories(t / "vault/Jan (1980-01-01)/ENT/Episode 1");
  r = call("get_specialty_files", {{"patient", "Jan (1980-01-01)"}, {"specialtyName", "ENT"}, {"vaultPath", vp}});
  // A folder that holds only subfolders gives an empty list. A specialty folder that does not
  // exist is an error instead, as the next call shows.
  EXPECT_EQ(r.value, json::array());
  r = call("get_specialty_files", {{"patient", "Jan (1980-01-01)"}, {"specialtyName", "Eye"}, {"vaultPath", vp}});
  EXPECT_EQ(r.message(), "Specialty folder 'Eye' not found for patient 'Jan (1980-01-01)'");

  json cargs = {{"patient", "Jan (1980-01-01)"},
                {"specialty", "Lab"},
                {"episode", "Episode 1"},
                {"consultation", "Consultation_2025-03-07"},
                {"vaultPath", (t / "no vault").string()}};
  // Unlike a specialty folder, a missing consultation folder is not an error, even when the whole
  // vault is missing: the page simply gets an empty list.
  EXPECT_EQ(call("get_consultation_files", cargs).value, json::array());
  cargs["vaultPath"] = vp;
  t.write("vault/Jan (1980-01-01)/Lab/Episode 1/Consultation_file", "x");
  cargs["consultation"] = "Consultation_file";
  // Something does exist under this name but it is a file, so the answer is an error and not the
  // empty list given for a missing folder.
  EXPECT_EQ(call("get_consultation_files", cargs).type(), "FileReadError");
  cargs["episode"] = "";
  EXPECT_EQ(call("get_consultation_files", cargs).message(), "Episode cannot be empty");
}

TEST(Listings, WriteLeftoversAreNeverShownAndUnownedOnesGo) {
  test::TempDir t;
  const std::string vp = (t / "vault").string();
  const fs::path lab = t / "vault/Jan (1980-01-01)/Lab";
  // The name carries the id of this running process, so it stands for a write still in progress.
  // The listing must hide it but may not delete it.
  const std::string mine = ".b.pdf." + std::to_string(::getpid()) + "-0123456789ab.tmp";
  // Process id 999999999 lies above the highest one Linux hands out, so no running process can own
  // these two files.
  for (const std::string& name :
       std::vector<std::string>{"a.pdf", "draft.tmp", "notes.md.tmp", ".c.pdf.999999999-0123456789ab.tmp",
                                ".d.pdf.upload-999999999.tmp", mine})
    t.write("vault/Jan (1980-01-01)/Lab/" + name, "x");
  t.write("outside.json", "keep");
  // The link has the form of a writer's leftover. Clearing it must remove the link itself and
  // leave alone the file it points to, which lies outside the vault.
  fs::create_symlink(t / "outside.json", lab / "data.json.tmp");

  auto r = call("get_specialty_files", {{"patient", "Jan (1980-01-01)"}, {"specialtyName", "Lab"}, {"vaultPath", vp}});
  ASSERT_TRUE(r.ok) << r.value;
  // A ".tmp" name of no writer's form is the user's own file.
  EXPECT_EQ(r.value, json({"a.pdf", "draft.tmp"}));
  std::vector<std::string> left;
  // The folder is read directly because the command hides some names that may still be on disk.
  // The iterator gives no fixed order, hence the sort before comparing.
  for (const auto& e : fs::directory_iterator(lab)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  // Gone: the atomic writer's leftovers (no write holds their lock) and hidden temporary files
  // of a process that no longer runs. Kept: a temporary file of this running process.
  EXPECT_EQ(left, (std::vector<std::string>{mine, "a.pdf", "draft.tmp"}));
  EXPECT_EQ(test::read_file(t / "outside.json"), "keep");
}

TEST(Deletions, MessagesAndSingleFilesOnly) {
  test::TempDir t;
  const std::string vp = (t / "vault").string();
  const fs::path lab = t / "vault/Jan (1980-01-01)/Lab";
  t.write("vault/Jan (1980-01-01)/Lab/.hidden", "x");
  t.write("vault/Jan (1980-01-01)/Lab/Episode 1/Consultation_1/n.md", "x");
  fs::create_symlink(lab / "gone", lab / "broken");
  auto del = [&](const std::string& name) {
    return call("delete_specialty_file",
                {{"patient", "Jan (1980-01-01)"}, {"specialtyName", "Lab"}, {"filename", name}, {"vaultPath", vp}});
  };
  // Hidden files do not appear in the listing but can still be deleted by name.
  auto r = del(".hidden");
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_TRUE(r.value.is_null());
  EXPECT_FALSE(fs::exists(lab / ".hidden"));
  r = del("missing.pdf");
  EXPECT_EQ(r.type(), "FileNotFound");
  EXPECT_EQ(r.message(), "File 'missing.pdf' not found in Jan (1980-01-01)/Lab");
  // The link exists but its target does not, and this counts as a missing file.
  EXPECT_EQ(del("broken").type(), "FileNotFound");
  // The name is a valid segment and the folder exists, so the refusal comes from its being a
  // folder. The note deep inside must survive, since a recursive delete would take whole episodes
  // with it.
  r = del("Episode 1");
  EXPECT_EQ(r.type(), "FileReadError");
  EXPECT_TRUE(fs::exists(lab / "Episode 1/Consultation_1/n.md"));
  // Two dots are refused even in the middle of a name, not only as a ".." segment, and an empty
  // name is refused because it would mean the folder itself.
  for (const char* bad : {"a/b", "a\\b", "two..dots", ""}) EXPECT_EQ(del(bad).type(), "ValidationError") << bad;

  json cargs = {{"patient", "Jan (1980-01-01)"},    {"specialty", "Lab"}, {"episode", "Episode 1"},
                {"consultation", "Consultation_1"}, {"filename", "x.md"}, {"vaultPath", vp}};
  r = call("delete_consultation_file", cargs);
  // This message names only the file, while the specialty command above adds the patient and
  // specialty.
  EXPECT_EQ(r.message(), "File 'x.md' not found");
  cargs["filename"] = "n.md";
  EXPECT_TRUE(call("delete_consultation_file", cargs).ok);
  EXPECT_FALSE(fs::exists(lab / "Episode 1/Consultation_1/n.md"));
  cargs["vaultPath"] = (t / "no vault").string();
  // A missing vault gives the same answer as a missing file, so the caller cannot tell the two
  // apart.
  EXPECT_EQ(call("delete_consultation_file", cargs).message(), "File 'n.md' not found");
}

}  // namespace
}  // namespace mv::specialties
