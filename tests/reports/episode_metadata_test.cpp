/*
 * Checks how an episode's metadata is loaded from and saved to episode.md, and how an older
 * episode_metadata.json is turned into that form. Loading gives a result that holds an optional:
 * an error when a file cannot be read as metadata, an empty optional when there is no file. The
 * cases write files into a temporary vault laid out as person, specialty and episode folders, then
 * check the returned values, the exact text on disk and which of the two files remain.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "modules/reports/episode_metadata.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using mv::core::ErrorKind;
using namespace mv::reports;

// The plain load treats missing files as success with an empty optional, hence the two checks on
// md: the first for the result, the second for what it holds. The required variant turns the same
// state into FileNotFound.
TEST(EpisodeMetadata, NoFilesMeansNone) {
  mv::test::TempDir t;
  auto md = load_episode_metadata(t / "P/S/E");
  ASSERT_TRUE(md);
  EXPECT_FALSE(*md);
  auto req = load_episode_metadata_required(t.path(), "P", "S", "E");
  ASSERT_FALSE(req);
  EXPECT_EQ(req.error().kind(), ErrorKind::FileNotFound);
  EXPECT_EQ(req.error().text(), "Episode metadata not found");
}

// The first load does the conversion: it writes episode.md and removes the JSON, so the second
// load can only be reading the new file.
TEST(EpisodeMetadata, LegacyJsonIsConvertedOnce) {
  mv::test::TempDir t;
  t.write("P/S/E/episode_metadata.json",
          R"({"zeta": [1, 2], "first_sick_day_date": "2024-01-02", "is_preventative": false, "patient_info": "info",
              "case_id": null, "created_at": 10, "updated_at": 20, "alpha": {"k": "v"}})");
  auto md = load_episode_metadata(t / "P/S/E");
  ASSERT_TRUE(md) << md.error().text();
  ASSERT_TRUE(*md);
  EXPECT_FALSE((*md)->case_id);
  EXPECT_FALSE(fs::exists(t / "P/S/E/episode_metadata.json"));
  // Known fields come first in the record's order, whatever their order in the JSON. The null
  // case_id is left out, and unknown keys follow sorted by name: alpha before zeta, though zeta
  // came first in the input.
  EXPECT_EQ(mv::test::read_file(t / "P/S/E/episode.md"),
            "---\nfirst_sick_day_date: 2024-01-02\nis_preventative: false\npatient_info: info\ncreated_at: 10\n"
            "updated_at: 20\nalpha:\n  k: v\nzeta:\n- 1\n- 2\n---\n\n");
  auto again = load_episode_metadata(t / "P/S/E");
  ASSERT_TRUE(again);
  EXPECT_EQ(**again, **md);
  EXPECT_EQ(to_json(**again).dump(),
            R"({"first_sick_day_date":"2024-01-02","is_preventative":false,"patient_info":"info","created_at":10,)"
            R"("updated_at":20,"alpha":{"k":"v"},"zeta":[1,2]})");
}

// A failed load must not lose data or leave a half-made conversion behind.
TEST(EpisodeMetadata, ReadErrorsAndTheirEffects) {
  mv::test::TempDir t;
  t.write("A/S/E/episode.md", "no front matter");
  t.write("A/S/E/episode_metadata.json", R"({"first_sick_day_date":"","is_preventative":true,"patient_info":"",
    "created_at":1,"updated_at":1})");
  // The JSON beside the broken episode.md is complete and would load by itself. The error shows
  // that an existing episode.md decides, without falling back to the JSON, which stays in place.
  auto a = load_episode_metadata(t / "A/S/E");
  ASSERT_FALSE(a);
  EXPECT_EQ(a.error().kind(), ErrorKind::FrontmatterMissing);
  EXPECT_TRUE(fs::exists(t / "A/S/E/episode_metadata.json"));

  t.write("B/S/E/episode_metadata.json", R"({"first_sick_day_date":"","is_preventative":true,"patient_info":"",
    "updated_at":1})");
  auto b = load_episode_metadata(t / "B/S/E");
  ASSERT_FALSE(b);
  EXPECT_EQ(b.error().kind(), ErrorKind::ParseError);
  EXPECT_NE(b.error().text().find("created_at"), std::string::npos) << b.error().text();
  // The JSON lacks created_at, so the conversion fails before an episode.md is written; one left
  // here would take precedence at the next load.
  EXPECT_FALSE(fs::exists(t / "B/S/E/episode.md"));

  struct Case {
    const char* yaml;
    const char* message_part;
  } cases[] = {
      {"", "missing field `first_sick_day_date`"},
      {"first_sick_day_date: x\nis_preventative: 'true'\npatient_info: p\ncreated_at: 1\nupdated_at: 1\n",
       "is_preventative"},
      {"first_sick_day_date: x\nfirst_sick_day_date: y\n", "duplicate field `first_sick_day_date`"},
      {"- a\n", "struct EpisodeMetadata"},
  };
  // The same episode.md is overwritten in each pass. The empty yaml still has both delimiter
  // lines, so it counts as invalid content, not as missing front matter. The quoted 'true' is text
  // and is refused for a boolean.
  for (const auto& c : cases) {
    t.write("C/S/E/episode.md", std::string("---\n") + c.yaml + "---\n");
    auto r = load_episode_metadata(t / "C/S/E");
    ASSERT_FALSE(r) << c.yaml;
    EXPECT_EQ(r.error().kind(), ErrorKind::FrontmatterInvalidYaml) << c.yaml;
    EXPECT_NE(r.error().text().find(c.message_part), std::string::npos) << r.error().text();
  }
}

TEST(EpisodeMetadata, WriteRoundTripsAndCreatesTheEpisodeFolders) {
  mv::test::TempDir t;
  EpisodeMetadata md;
  md.first_sick_day_date = "2024-01-02";
  // Text that looks like a number must be written in quotes, or it would read back as a number.
  // "E: 2" below needs them too, for its colon and space.
  md.patient_info = "12";
  md.references = {{"Cardiology", "E: 2", std::nullopt}, {"S", "F", std::string("see")}};
  md.created_at = 1;
  md.updated_at = 2;
  // A person folder that is gone is not made again by its episode's record.
  auto gone = save_episode_metadata_at(t / "vault", "New Person", "S", "E", md);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().kind(), mv::core::ErrorKind::FileNotFound);
  EXPECT_EQ(gone.error().text(), "Patient folder 'New Person' not found");
  EXPECT_FALSE(fs::exists(t / "vault/New Person"));
  // Once the person folder exists, the same call succeeds and makes the S and E folders below it.
  fs::create_directories(t / "vault/New Person");
  ASSERT_TRUE(save_episode_metadata_at(t / "vault", "New Person", "S", "E", md));
  std::string text = mv::test::read_file(t / "vault/New Person/S/E/episode.md");
  EXPECT_EQ(text,
            "---\nfirst_sick_day_date: 2024-01-02\nis_preventative: false\npatient_info: '12'\nreferences:\n"
            "- specialty: Cardiology\n  episode: 'E: 2'\n- specialty: S\n  episode: F\n  note: see\ncreated_at: 1\n"
            "updated_at: 2\n---\n\n");
  auto back = load_episode_metadata(t / "vault/New Person/S/E");
  ASSERT_TRUE(back);
  EXPECT_EQ(**back, md);
  // Writing also clears away an old JSON file, even one whose content would not load.
  t.write("vault/New Person/S/E/episode_metadata.json", "{}");
  ASSERT_TRUE(write_episode_metadata(t / "vault/New Person/S/E", md));
  EXPECT_FALSE(fs::exists(t / "vault/New Person/S/E/episode_metadata.json"));
  t.write("vault/X/S/E/episode.md",
          "---\nfirst_sick_day_date: 2024-01-02\nis_preventative: true\npatient_info: p\n"
          "case_id: ~\ncreated_at: 1\nupdated_at: 1\nreferences:\n- specialty: a\n  episode: b\n"
          "  extra: dropped\n---\n");
  // Reading is more lenient than writing: references may come last, a null case_id counts as
  // absent, and an unknown key inside a reference does not make the load fail.
  auto x = load_episode_metadata(t / "vault/X/S/E");
  ASSERT_TRUE(x) << x.error().text();
  EXPECT_FALSE((*x)->case_id);
  EXPECT_EQ((*x)->references.size(), 1u);
}
