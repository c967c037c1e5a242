/*
 * Exercises the file operations below a vault: making folders, finding, reading, deleting and
 * renaming reports, and deleting or renaming whole person and episode folders. Each test builds
 * its own tree in a temporary directory, calls an operation and then checks both the result and
 * what is left on disk. Reports may lie in Reports or reports, and a hidden job file beside a
 * report has to follow it. The trees need a case-sensitive file system, since some hold both
 * spellings as separate folders.
 */
#include <gtest/gtest.h>

#include "core/clock.h"

#include <filesystem>

#include "modules/reports/layout.h"
#include "modules/reports/report_files.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using mv::core::ErrorKind;
using namespace mv::reports;

namespace {
const std::string kEp = "Anna/Occupational Medicine/E1";
}

// The call succeeds on a new chain and on a path that already exists, and hands back the path it
// was given.
TEST(Layout, EnsureVaultDirCreatesChainAndKeepsWhatExists) {
  mv::test::TempDir t;
  auto deep = t / "a/b/c";
  auto r = ensure_vault_dir(deep);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, deep);
  EXPECT_TRUE(fs::is_directory(deep));
  auto file = t.write("plain", "x");
  EXPECT_TRUE(ensure_vault_dir(file));  // a file in place of the root is no error here
  // A folder can't be created beneath a regular file, so this is the case that does produce an
  // error.
  auto blocked = ensure_vault_dir(file / "below");
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().kind(), ErrorKind::DirectoryError);
  EXPECT_TRUE(blocked.error().text().starts_with("Failed to create reports directory '"));
}

// With a.md in both folders the capitalised one wins; b.md exists just in the lower-case folder
// and is still found, so the lookup goes on per file rather than settling on the first folder that
// exists.
TEST(Layout, FindReportPathPrefersCapitalisedFolder) {
  mv::test::TempDir t;
  t.write(kEp + "/Reports/a.md", "A");
  t.write(kEp + "/reports/a.md", "a");
  t.write(kEp + "/reports/b.md", "b");
  EXPECT_EQ(find_report_path(t.path(), "Anna", "Occupational Medicine", "E1", "a.md"), t / (kEp + "/Reports/a.md"));
  EXPECT_EQ(find_report_path(t.path(), "Anna", "Occupational Medicine", "E1", "b.md"), t / (kEp + "/reports/b.md"));
  EXPECT_FALSE(find_report_path(t.path(), "Anna", "Occupational Medicine", "E1", "c.md"));
}

TEST(Layout, NamesStemsAndJobFiles) {
  // The job name is a dot, the name without its last extension, and .job.json: x.md.pdf loses .pdf
  // and gives .x.md.job.json. A leading dot starts no extension, so .md is all stem and doesn't
  // count as Markdown. The extension test is case-sensitive, yet x.MD still loses its ending in
  // the job name.
  struct Case {
    const char* name;
    const char* job;
    bool md;
  } cases[] = {{"a b.md", ".a b.job.json", true}, {"a.b.md", ".a.b.job.json", true},
               {".md", "..md.job.json", false},   {".x.md", "..x.job.json", true},
               {"x.MD", ".x.job.json", false},    {"x.md.pdf", ".x.md.job.json", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(job_file_name(c.name), c.job) << c.name;
    EXPECT_EQ(has_md_extension(c.name), c.md) << c.name;
  }
  // The byte 0xff is not valid UTF-8 and comes out as the replacement character U+FFFD, three
  // bytes long.
  EXPECT_EQ(name_text("ok\xff.md"), "ok\xEF\xBF\xBD.md");
  EXPECT_GT(mv::core::unix_seconds_now(), 1700000000u);
}

// Text without front matter comes back byte for byte, blank lines included. Once the opening and
// closing markers are found, the body is trimmed at both ends, and this holds even when the YAML
// between them doesn't parse, so a damaged header doesn't hide the report text.
TEST(ReportFiles, ReadContentTrimsBodyOnlyWithFrontmatter) {
  mv::test::TempDir t;
  t.write(kEp + "/Reports/fm.md", "---\ntitle: x\n---\n\n\n  body text \n\n");
  t.write(kEp + "/Reports/plain.md", "\n\nno front matter\n\n");
  t.write(kEp + "/Reports/broken.md", "---\ntitle: [unclosed\n---\nbody\n");
  t.write(kEp + "/reports/crlf.md", "---\r\ntitle: x\r\n---\r\n\r\nline\r\n");
  auto r = [&](const char* f) { return read_report_content(t.path(), "Anna", "Occupational Medicine", "E1", f); };
  EXPECT_EQ(*r("fm.md"), "body text");
  EXPECT_EQ(*r("plain.md"), "\n\nno front matter\n\n");
  EXPECT_EQ(*r("broken.md"), "body");
  EXPECT_EQ(*r("crlf.md"), "line");
  auto missing = r("nope.md");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), ErrorKind::ReportNotFound);
  // The error text is the bare file name, without the folder path.
  EXPECT_EQ(missing.error().text(), "nope.md");
  t.write(kEp + "/Reports/bad.md", "---\nx: 1\n---\n\xff\xfe");
  // The front matter here is well formed; the invalid UTF-8 in the body is enough to make the read
  // fail.
  EXPECT_EQ(r("bad.md").error().kind(), ErrorKind::FileReadError);
}

TEST(ReportFiles, DeleteTakesTheJobFileAlong) {
  mv::test::TempDir t;
  t.write(kEp + "/reports/a b.md", "x");
  t.write(kEp + "/reports/.a b.job.json", "{}");
  // The job file of another report must survive, so the deletion has to match the exact stem and
  // not sweep up every job file.
  t.write(kEp + "/reports/.other.job.json", "{}");
  ASSERT_TRUE(delete_report_file(t.path(), "Anna", "Occupational Medicine", "E1", "a b.md"));
  EXPECT_FALSE(fs::exists(t / (kEp + "/reports/a b.md")));
  EXPECT_FALSE(fs::exists(t / (kEp + "/reports/.a b.job.json")));
  EXPECT_TRUE(fs::exists(t / (kEp + "/reports/.other.job.json")));
  EXPECT_EQ(delete_report_file(t.path(), "Anna", "Occupational Medicine", "E1", "a b.md").error().kind(),
            ErrorKind::ReportNotFound);
}

TEST(ReportFiles, RenameRefusesTakenNamesAndMovesTheJobFile) {
  mv::test::TempDir t;
  t.write(kEp + "/Reports/old.md", "old");
  t.write(kEp + "/Reports/.old.job.json", "{\"job\":1}");
  t.write(kEp + "/Reports/taken.md", "taken");
  auto rename = [&](const char* a, const char* b) {
    return rename_report_file(t.path(), "Anna", "Occupational Medicine", "E1", a, b);
  };
  // Renaming a report to its own name is refused like any other taken name, so callers can't treat
  // it as a harmless no-op.
  for (const char* target : {"taken.md", "old.md"}) {
    auto r = rename("old.md", target);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), ErrorKind::ValidationError);
    EXPECT_EQ(r.error().text(), "File " + std::string(target) + " already exists");
  }
  EXPECT_EQ(mv::test::read_file(t / (kEp + "/Reports/taken.md")), "taken");
  ASSERT_TRUE(rename("old.md", "new.md"));
  EXPECT_EQ(mv::test::read_file(t / (kEp + "/Reports/new.md")), "old");
  // The job file is renamed to the new stem with its content untouched; left under the old name it
  // would no longer match the report.
  EXPECT_EQ(mv::test::read_file(t / (kEp + "/Reports/.new.job.json")), "{\"job\":1}");
  EXPECT_FALSE(fs::exists(t / (kEp + "/Reports/.old.job.json")));
  EXPECT_EQ(rename("old.md", "x.md").error().kind(), ErrorKind::ReportNotFound);
}

// The link inside the episode leads to a folder outside the vault. Recursive deletion must remove
// the link itself, because descending through it would destroy keep.txt.
TEST(FolderOps, DeletesNeverFollowLinks) {
  mv::test::TempDir t;
  auto outside = t.write("outside/keep.txt", "keep");
  t.write("vault/Anna/Occupational Medicine/E1/Reports/a.md", "x");
  fs::create_directory_symlink(t / "outside", t / "vault/Anna/Occupational Medicine/E1/link");
  ASSERT_TRUE(delete_episode_folder(t / "vault", "Anna", "Occupational Medicine", "E1"));
  EXPECT_FALSE(fs::exists(t / "vault/Anna/Occupational Medicine/E1"));
  EXPECT_TRUE(fs::exists(outside));
  // A person folder that is itself a link: the link goes, its target stays.
  fs::create_directory_symlink(t / "outside", t / "vault/Linked");
  ASSERT_TRUE(delete_patient_folder(t / "vault", "Linked"));
  // symlink_status looks at the link and not its target, so this proves the link entry is gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(t / "vault/Linked")));
  EXPECT_TRUE(fs::exists(outside));
}

TEST(FolderOps, CheckOrderAndMessages) {
  mv::test::TempDir t;
  auto root = t / "vault";
  t.write("vault/File", "x");
  t.write("vault/Anna/Occupational Medicine/E1/episode.md", "x");
  t.write("vault/Anna/Occupational Medicine/E2/episode.md", "x");
  t.write("vault/Anna/Occupational Medicine/plain", "x");
  t.write("vault/Bert/person.md", "x");
  // The operations run while the array is being filled, in row order and on one shared tree. Every
  // row must fail and change nothing, or later rows would meet a different vault. The rows also
  // fix which check comes first: a blank name is reported before anything else, and a missing
  // specialty before a missing episode. Names are tested for blankness but not trimmed for lookup,
  // so 'Anna ' is not found although Anna exists.
  struct Case {
    mv::core::Status status;
    ErrorKind kind;
    std::string text;
  } cases[] = {
      {delete_patient_folder(root, "Nobody"), ErrorKind::FileNotFound, "Patient folder 'Nobody' not found"},
      {delete_patient_folder(root, "File"), ErrorKind::ValidationError, "'File' is not a directory"},
      {delete_episode_folder(root, "Anna", "Occupational Medicine", "E9"), ErrorKind::FileNotFound,
       "Episode folder 'E9' not found for patient 'Anna'"},
      {delete_episode_folder(root, "Anna", "Occupational Medicine", "plain"), ErrorKind::ValidationError,
       "'plain' is not a directory"},
      {rename_patient_folder(root, "Anna", "   "), ErrorKind::ValidationError, "Patient name cannot be empty"},
      {rename_patient_folder(root, " ", "X"), ErrorKind::ValidationError, "Patient name cannot be empty"},
      {rename_patient_folder(root, "Anna ", "X"), ErrorKind::FileNotFound, "Patient folder 'Anna ' not found"},
      {rename_patient_folder(root, "File", "X"), ErrorKind::ValidationError, "'File' is not a directory"},
      {rename_patient_folder(root, "Anna", "Bert"), ErrorKind::ValidationError,
       "A patient folder named 'Bert' already exists"},
      {rename_episode_folder(root, "Anna", "Occupational Medicine", "E1", "\t"), ErrorKind::ValidationError,
       "Episode name cannot be empty"},
      {rename_episode_folder(root, "Anna", "Nope", "E9", "E3"), ErrorKind::FileNotFound,
       "Specialty folder 'Nope' not found for patient 'Anna'"},
      {rename_episode_folder(root, "Anna", "Occupational Medicine", "E9", "E3"), ErrorKind::FileNotFound,
       "Episode folder 'E9' not found"},
      {rename_episode_folder(root, "Anna", "Occupational Medicine", "plain", "E3"), ErrorKind::ValidationError,
       "'plain' is not a directory"},
      {rename_episode_folder(root, "Anna", "Occupational Medicine", "E1", "E2"), ErrorKind::ValidationError,
       "An episode folder named 'E2' already exists"},
      {rename_episode_folder(root, "Anna", "Occupational Medicine", "E1", "plain"), ErrorKind::ValidationError,
       "An episode folder named 'plain' already exists"},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.status) << c.text;
    EXPECT_EQ(c.status.error().kind(), c.kind) << c.text;
    EXPECT_EQ(c.status.error().text(), c.text);
  }
  // The refused rename of Anna to Bert must not have replaced or merged the existing folder.
  EXPECT_TRUE(fs::exists(root / "Bert/person.md"));
  // The episode goes first because its path runs through Anna, which no longer exists after the
  // second rename.
  ASSERT_TRUE(rename_episode_folder(root, "Anna", "Occupational Medicine", "E1", "E1 closed"));
  EXPECT_TRUE(fs::exists(root / "Anna/Occupational Medicine/E1 closed/episode.md"));
  ASSERT_TRUE(rename_patient_folder(root, "Anna", "Anna B"));
  EXPECT_TRUE(fs::is_directory(root / "Anna B"));
}
