// Consultation notes: names, front matter, reading back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "modules/specialties/note_slug.h"
#include "modules/specialties/notes.h"
#include "modules/specialties/time_stamps.h"
#include "support/command_call.h"
#include "support/temp_dir.h"

namespace mv::specialties {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Central European time without a time-zone database: UTC+1, summer time UTC+2.
class CentralEuropeanTime : public ::testing::Test {
 protected:
  // The old value is copied into a string because the pointer from getenv may stop being valid
  // once setenv runs. In the POSIX zone text the sign is turned round, so CET-1 lies one hour
  // ahead of UTC; summer time runs from the last Sunday of March to the last Sunday of October.
  // tzset makes the C library take up the new zone.
  void SetUp() override {
    const char* old = std::getenv("TZ");
    if (old != nullptr) saved_ = old;
    // Tells an unset TZ from one set to empty text; saved_ is empty in both cases.
    had_ = old != nullptr;
    ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    ::tzset();
  }
  // Puts the zone back for later tests in the same process. A TZ that was unset before is removed
  // again instead of being left as empty text.
  void TearDown() override {
    if (had_)
      ::setenv("TZ", saved_.c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
  // A UTC calendar time as a moment.
  static LocalTime utc(int y, int mo, int d, int h, int mi, int s, long nanos = 0) {
    // std::tm counts years from 1900 and months from 0, so 2025 and 3 are stored as 125 and 2.
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // timegm reads the fields as UTC whatever TZ says. The zone set in SetUp matters only when the
    // moment is turned into local text, so 13:05 in March shows as 14:05.
    return local_time_at(::timegm(&tm), nanos);
  }

 private:
  std::string saved_;
  bool had_ = false;
};

using NoteTimes = CentralEuropeanTime;
using Notes = CentralEuropeanTime;

// Fractions come in groups of three digits, as few groups as hold the value: 250000000 ns gives
// .250, 123456000 gives .123456, and 123456700 needs all nine digits. Zero nanoseconds give no
// fraction.
TEST_F(NoteTimes, Rfc3339LocalWithOffsetAndShortestFraction) {
  EXPECT_EQ(rfc3339(utc(2025, 3, 7, 13, 5, 9)), "2025-03-07T14:05:09+01:00");
  EXPECT_EQ(rfc3339(utc(2025, 3, 7, 13, 5, 9, 250000000)), "2025-03-07T14:05:09.250+01:00");
  EXPECT_EQ(rfc3339(utc(2025, 3, 7, 13, 5, 9, 123456000)), "2025-03-07T14:05:09.123456+01:00");
  EXPECT_EQ(rfc3339(utc(2025, 3, 7, 13, 5, 9, 123456700)), "2025-03-07T14:05:09.123456700+01:00");
  // Summer time adds two hours, so 22:30 on 1 July becomes 00:30 on 2 July: offset and date both
  // change.
  EXPECT_EQ(rfc3339(utc(2025, 7, 1, 22, 30, 0)), "2025-07-02T00:30:00+02:00");
  // The stamp stops at the minute, which is why two notes with one title can ask for the same file
  // name.
  EXPECT_EQ(note_stamp(utc(2025, 3, 7, 13, 5, 9)), "2025-03-07_1405");
  // Just after local midnight the local date is the new one.
  EXPECT_EQ(local_date(utc(2025, 3, 6, 23, 10, 0)), "2025-03-07");
}

// Letters are lower-cased, accents and other scripts included, and a run of other characters
// becomes a single hyphen, with none at either end. The last sigma of ΣΑΣ takes its word-final
// form ς, and ² and ½ are kept. A title with nothing usable gives an empty slug.
TEST(NoteSlug, Examples) {
  const std::pair<const char*, const char*> cases[] = {
      {"Phone call with Psychologist!", "phone-call-with-psychologist"},
      {"Überweisung – Orthopädie (2.)", "überweisung-orthopädie-2"},
      {"???", ""},
      {"", ""},
      {"  Ω ΣΑΣ x² ½ ", "ω-σας-x²-½"},
      {"a--b__c", "a-b-c"},
  };
  for (const auto& [title, slug] : cases) EXPECT_EQ(note_file_slug(title), slug) << title;
}

// Must name the same folder as folder_of(), which the tests use to look at the disk.
NoteLocation place(const fs::path& vault) {
  return NoteLocation{vault.string(), "Jan (1980-01-01)", "Lab", "Ep 1", "Consultation_2025-03-07"};
}

// Spelled out by hand, so a wrong folder chosen by the saving code shows up as a missing file.
fs::path folder_of(const fs::path& vault) { return vault / "Jan (1980-01-01)/Lab/Ep 1/Consultation_2025-03-07"; }

// An empty file name asks for a new note, named from the local stamp and the title's slug. The
// cases then go through what happens when that name is already taken.
TEST_F(Notes, NewNoteNamesAndCollisions) {
  test::TempDir vault;
  auto first = save_consultation_note(place(vault.path()), "", "Phone call with Psychologist!", "Body\n",
                                      utc(2025, 3, 7, 13, 5, 10));
  ASSERT_TRUE(first) << first.error().text();
  EXPECT_EQ(*first, "2025-03-07_1405_phone-call-with-psychologist.md");
  // Compares the whole file, so key order, the unquoted plain title and the one blank line before
  // the body are all fixed here.
  EXPECT_EQ(test::read_file(folder_of(vault.path()) / *first),
            "---\ntitle: Phone call with Psychologist!\ncreated: 2025-03-07T14:05:10+01:00\n"
            "updated: 2025-03-07T14:05:10+01:00\n---\n\nBody\n");
  auto note = read_consultation_note(place(vault.path()), *first);
  ASSERT_TRUE(note);
  EXPECT_EQ(note->title, "Phone call with Psychologist!");
  EXPECT_EQ(note->created, "2025-03-07T14:05:10+01:00");
  EXPECT_EQ(note->updated, note->created);
  // Same minute and same title, so the plain name is taken and the seconds of the new save, 33,
  // are put before the extension.
  auto second =
      save_consultation_note(place(vault.path()), "", "Phone call with Psychologist!", "B", utc(2025, 3, 7, 13, 5, 33));
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, "2025-03-07_1405_phone-call-with-psychologist-33.md");
  // A third note of the same minute and second never replaces the second one.
  auto third =
      save_consultation_note(place(vault.path()), "", "Phone call with Psychologist!", "C", utc(2025, 3, 7, 13, 5, 33));
  ASSERT_TRUE(third);
  EXPECT_NE(*third, *second);
  // The second note must still hold its own body B after the third save.
  EXPECT_NE(test::read_file(folder_of(vault.path()) / *second).find("\nB"), std::string::npos);

  auto untitled = save_consultation_note(place(vault.path()), "", "???", "", utc(2025, 3, 7, 13, 5, 10));
  EXPECT_EQ(*untitled, "2025-03-07_1405_note.md");
}

// Saving under an existing name rewrites the file. The name stays although the title changes,
// created is taken over from the old front matter, and updated is the time of the save.
TEST_F(Notes, SavingAnExistingNoteKeepsNameAndCreated) {
  test::TempDir vault;
  const fs::path folder = folder_of(vault.path());
  vault.write("Jan (1980-01-01)/Lab/Ep 1/Consultation_2025-03-07/call.md",
              "---\ntitle: Old\ncreated: '2024-01-01T10:00:00+01:00'\nextra: gone\n---\n\nold body\n");
  auto r = save_consultation_note(place(vault.path()), "call.md", "New title", "new body", utc(2025, 3, 7, 13, 5, 10));
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, "call.md");
  auto note = read_consultation_note(place(vault.path()), "call.md");
  ASSERT_TRUE(note);
  EXPECT_EQ(note->title, "New title");
  EXPECT_EQ(note->created, "2024-01-01T10:00:00+01:00");
  EXPECT_EQ(note->updated, "2025-03-07T14:05:10+01:00");
  EXPECT_EQ(note->content, "new body");
  // Front matter keys other than the note's own are not carried over.
  EXPECT_EQ(test::read_file(folder / "call.md").find("extra"), std::string::npos);

  // Files without a usable created time get a fresh one.
  for (const std::string& old :
       {std::string("no front matter"), std::string("---\ncreated_at: x\n---\n"), std::string("\xff\xfe")}) {
    // Replaces the result of the previous round, so the save meets the bad text itself: no front
    // matter, a different key, or bytes that are not UTF-8.
    vault.write("Jan (1980-01-01)/Lab/Ep 1/Consultation_2025-03-07/plain.md", old);
    ASSERT_TRUE(save_consultation_note(place(vault.path()), "plain.md", "T", "", utc(2025, 3, 7, 13, 5, 10)));
    EXPECT_EQ(read_consultation_note(place(vault.path()), "plain.md")->created, "2025-03-07T14:05:10+01:00");
  }
  // A name under which nothing exists is used as it is.
  EXPECT_EQ(*save_consultation_note(place(vault.path()), "free name", "T", "", utc(2025, 3, 7, 13, 5, 10)),
            "free name");
}

// Titles that need quoting or escaping in front matter must come back unchanged, including outer
// spaces, a line break and the word true, which YAML would otherwise read as a boolean.
TEST_F(Notes, TitleWithQuotesAndColonSurvivesRepeatedSaves) {
  test::TempDir vault;
  for (std::string title :
       {std::string("O'Brien: call \"urgent\""), std::string("'quoted'"), std::string("#1 - a: b"), std::string("true"),
        std::string("\"x\" \\ y"), std::string("  padded  "), std::string("two\nlines")}) {
    // Empty in the first cycle, which makes the note. Later cycles save over the same file, where
    // a quoting mistake would add up.
    std::string name;
    for (int cycle = 0; cycle < 3; ++cycle) {
      auto saved = save_consultation_note(place(vault.path()), name, title, "x", utc(2025, 3, 7, 13, 5, 10));
      ASSERT_TRUE(saved) << saved.error().text();
      name = *saved;
      auto note = read_consultation_note(place(vault.path()), name);
      ASSERT_TRUE(note);
      EXPECT_EQ(note->title, title) << "cycle " << cycle;
      title = note->title;  // the page sends back what it read
    }
  }
}

TEST_F(Notes, ReadingRules) {
  test::TempDir vault;
  auto write = [&](const std::string& name, const std::string& text) {
    vault.write("Jan (1980-01-01)/Lab/Ep 1/Consultation_2025-03-07/" + name, text);
  };
  // Without front matter the whole text is the content, leading blank lines included, and the
  // other fields stay empty.
  write("plain.md", "\n\nno front matter\n");
  auto plain = read_consultation_note(place(vault.path()), "plain.md");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->title, "");
  EXPECT_EQ(plain->created, "");
  EXPECT_EQ(plain->content, "\n\nno front matter\n");

  // An indented key and a double-quoted value are accepted, while created_at does not count as
  // created. White space between the front matter and the text is dropped; the line breaks after
  // it are kept.
  write("a.md", "---\n  title: \"Quoted\"\ncreated_at: 1\nupdated: u\n---\n\n \n\tText\n\n");
  auto a = read_consultation_note(place(vault.path()), "a.md");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->title, "Quoted");
  EXPECT_EQ(a->created, "");
  EXPECT_EQ(a->updated, "u");
  EXPECT_EQ(a->content, "Text\n\n");

  auto missing = read_consultation_note(place(vault.path()), "gone.md");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), core::ErrorKind::FileNotFound);
  EXPECT_EQ(missing.error().text(), "Note 'gone.md' not found");
}

TEST_F(Notes, CommandsRunThroughTheTableAndCheckNames) {
  test::TempDir vault;
  json args = {{"patient", "Jan (1980-01-01)"},
               {"specialty", "Lab"},
               {"episode", "Ep 1"},
               {"consultation", "Consultation_2025-03-07"},
               {"filename", ""},
               {"title", "Call"},
               {"content", "hello"},
               {"vaultPath", vault.path().string()}};
  auto saved = test::call("save_consultation_note", args);
  ASSERT_TRUE(saved.ok) << saved.value;
  ASSERT_TRUE(saved.value.is_string());
  // A copy, so the later changes to args do not reach the read calls.
  json read_args = args;
  read_args.erase("title");
  read_args.erase("content");
  // The save command answers with the name it chose, which the page needs to read the note again.
  read_args["filename"] = saved.value;
  auto read = test::call("read_consultation_note", read_args);
  ASSERT_TRUE(read.ok) << read.value;
  EXPECT_EQ(read.value["title"], "Call");
  EXPECT_EQ(read.value["content"], "hello");
  // A new note takes both times from the same moment.
  EXPECT_EQ(read.value["created"], read.value["updated"]);

  // The folder chain is made before the file name is checked.
  args["consultation"] = "Consultation_2025-04-01";
  args["filename"] = "a/b.md";
  auto bad = test::call("save_consultation_note", args);
  EXPECT_EQ(bad.message(), "Filename contains invalid path characters");
  EXPECT_TRUE(fs::is_directory(vault / "Jan (1980-01-01)/Lab/Ep 1/Consultation_2025-04-01"));
  // An empty name means a new note when saving, but there is nothing to read under it.
  read_args["filename"] = "";
  EXPECT_EQ(test::call("read_consultation_note", read_args).message(), "Filename cannot be empty");
}

}  // namespace
}  // namespace mv::specialties
