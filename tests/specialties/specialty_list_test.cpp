/*
 * Checks how the list of specialties is read from JSON text, written back and used to find the
 * primary specialty. The first tests work on text in memory: accepted spellings, refused files and
 * the exact written form. The later ones cover the built-in list, the choice of a primary entry,
 * and loading from a vault folder, where a missing file gives the built-in list but a damaged one
 * gives an error. The primary name is still answered in those cases, falling back to the built-in
 * one.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/json_util.h"
#include "modules/specialties/builtin.h"
#include "modules/specialties/specialty_list.h"
#include "support/temp_dir.h"

namespace mv::specialties {
namespace {

// The entry is pasted in as text and not built as JSON, so that duplicate keys reach the reader.
std::string wrap(const std::string& entry) { return R"({"specialties":[)" + entry + "]}"; }

// Both hasEpisodes and has_episodes are read, but the first form is written. A missing icon
// becomes empty text, and isPrimary is written only when true. A null systemPrompt disappears
// while an empty one stays. system_prompt is not another spelling of it: it is kept as an unknown
// key.
TEST(SpecialtyList, EntriesReadAndWriteBack) {
  struct Case {
    const char* entry;
    const char* written;  // the entry's compact form, keys in written order
  };
  const Case cases[] = {
      {R"({"name":"Lab","hasEpisodes":true,"alwaysCreate":false})",
       R"({"name":"Lab","icon":"","hasEpisodes":true,"alwaysCreate":false})"},
      {R"({"name":"Lab","has_episodes":true,"always_create":true,"is_primary":true})",
       R"({"name":"Lab","icon":"","hasEpisodes":true,"alwaysCreate":true,"isPrimary":true})"},
      {R"({"name":"Lab","hasEpisodes":true,"alwaysCreate":false,"system_prompt":"x"})",
       R"({"name":"Lab","icon":"","hasEpisodes":true,"alwaysCreate":false,"system_prompt":"x"})"},
      {R"({"name":"Lab","hasEpisodes":true,"alwaysCreate":false,"isPrimary":false,"systemPrompt":null})",
       R"({"name":"Lab","icon":"","hasEpisodes":true,"alwaysCreate":false})"},
      {R"({"name":"Lab","hasEpisodes":true,"alwaysCreate":false,"systemPrompt":""})",
       R"({"name":"Lab","icon":"","hasEpisodes":true,"alwaysCreate":false,"systemPrompt":""})"},
      {R"({"zeta":{"b":1,"a":2.50},"name":"Lab","hasEpisodes":true,"alwaysCreate":false,"alpha":[1]})",
       R"({"name":"Lab","icon":"","hasEpisodes":true,"alwaysCreate":false,"alpha":[1],"zeta":{"a":2.5,"b":1}})"},
  };
  // Unknown keys follow the known ones in sorted order, inside nested objects too: zeta comes in
  // first with b before a, and goes out after alpha with a before b. The number 2.50 is written as
  // 2.5.
  for (const auto& c : cases) {
    auto list = specialties_list_from_text(wrap(c.entry));
    ASSERT_TRUE(list) << c.entry << ": " << list.error();
    // Compare in written order (ordered JSON), not by sorted keys.
    auto j = specialties_to_json(list->specialties)[0];
    // Parsing the expected text as ordered JSON keeps its key order, so the comparison fails when
    // a key moves.
    EXPECT_EQ(j.dump(), nlohmann::ordered_json::parse(c.written).dump()) << c.entry;
  }
}

// The messages are compared word for word. Two spellings of one field in the same entry count as a
// duplicate, and key names are case-sensitive, so "Name" leaves name missing. Text after the
// document, a byte order mark and 200 nested arrays are refused as well.
TEST(SpecialtyList, RefusedFiles) {
  struct Case {
    std::string text;
    std::string message;  // empty: any message
  };
  const Case cases[] = {
      {wrap(R"({"name":"Lab","hasEpisodes":true,"has_episodes":true,"alwaysCreate":false})"),
       "duplicate field `hasEpisodes`"},
      {wrap(R"({"name":"Lab","name":"Lab2","hasEpisodes":true,"alwaysCreate":false})"), "duplicate field `name`"},
      {R"({"specialties":[],"specialties":[]})", "duplicate field `specialties`"},
      {wrap(R"({"Name":"Lab","hasEpisodes":true,"alwaysCreate":false})"), "missing field `name`"},
      {wrap(R"({"name":"Lab","alwaysCreate":false})"), "missing field `hasEpisodes`"},
      {wrap(R"({"name":"Lab","hasEpisodes":true})"), "missing field `alwaysCreate`"},
      {wrap(R"({"name":5,"hasEpisodes":true,"alwaysCreate":false})"), "invalid type: integer `5`, expected a string"},
      {wrap(R"({"name":"Lab","icon":null,"hasEpisodes":true,"alwaysCreate":false})"),
       "invalid type: null, expected a string"},
      {wrap(R"({"name":"Lab","hasEpisodes":"yes","alwaysCreate":false})"),
       "invalid type: string \"yes\", expected a boolean"},
      {R"({"other":1})", "missing field `specialties`"},
      {R"([{"specialties":[]}])", "invalid type: sequence, expected struct SpecialtiesList"},
      {R"({"specialties":[]} x)", ""},
      {"\xEF\xBB\xBF{\"specialties\":[]}", ""},
      {std::string(200, '[') + std::string(200, ']'), ""},
  };
  for (const auto& c : cases) {
    auto list = specialties_list_from_text(c.text);
    ASSERT_FALSE(list) << c.text;
    // For the cases with an empty message the refusal alone counts, since the wording is not fixed
    // here.
    if (!c.message.empty()) {
      EXPECT_EQ(list.error(), c.message) << c.text;
    }
  }
}

// The list always comes first and unknown top-level keys follow sorted, so aa precedes zz although
// the input has them the other way round. Indentation is two spaces, é is not escaped, and the
// line break that ends the input is not written back.
TEST(SpecialtyList, PrettyFileForm) {
  auto list = specialties_list_from_text(
      "{\"zz\":true,\"specialties\":[{\"name\":\"Kéel \\\"x\\\"\",\"hasEpisodes\":true,\"alwaysCreate\":false,"
      "\"isPrimary\":true}],\"aa\":{}}\n");
  ASSERT_TRUE(list) << list.error();
  EXPECT_EQ(specialties_list_to_text(*list),
            "{\n"
            "  \"specialties\": [\n"
            "    {\n"
            "      \"name\": \"Kéel \\\"x\\\"\",\n"
            "      \"icon\": \"\",\n"
            "      \"hasEpisodes\": true,\n"
            "      \"alwaysCreate\": false,\n"
            "      \"isPrimary\": true\n"
            "    }\n"
            "  ],\n"
            "  \"aa\": {},\n"
            "  \"zz\": true\n"
            "}");
  // An empty list is still written, as [] on one line, because a file without the key would be
  // refused on reading.
  SpecialtiesList empty;
  EXPECT_EQ(specialties_list_to_text(empty), "{\n  \"specialties\": []\n}");
}

// The order matters as well as the content: the tests reach entries by index, and the first one is
// the primary specialty.
TEST(BuiltinSpecialties, TwentyEntriesFirstTwoAlwaysCreated) {
  auto list = builtin_specialties();
  ASSERT_EQ(list.specialties.size(), 20u);
  EXPECT_EQ(list.specialties[0].name, "Occupational Medicine");
  EXPECT_EQ(list.specialties[0].icon, "Stethoscope");
  EXPECT_TRUE(list.specialties[0].is_primary);
  EXPECT_TRUE(list.specialties[1].always_create);
  EXPECT_FALSE(list.specialties[2].always_create);
  EXPECT_EQ(list.specialties[19].name, "Occupational Therapy");
  EXPECT_EQ(list.specialties[19].icon, "Wrench");
  for (const auto& s : list.specialties) EXPECT_TRUE(s.has_episodes);
  EXPECT_TRUE(list.extra.empty());
  // Written to a file, only the primary entry carries isPrimary.
  EXPECT_EQ(nlohmann::json(specialties_list_to_json(list)).dump().find("isPrimary"),
            nlohmann::json(specialties_list_to_json(list)).dump().rfind("isPrimary"));
}

// Sets just the fields that the choice of a primary entry is tested with; the rest keep their
// defaults.
SpecialtyDefinition definition(std::string name, bool episodes, bool primary = false) {
  SpecialtyDefinition s;
  s.name = std::move(name);
  s.has_episodes = episodes;
  s.is_primary = primary;
  return s;
}

// An entry already marked stays primary, as ENT does behind Lab. Otherwise Occupational Medicine
// is taken, even without episodes and behind other entries; failing that, the first entry with
// episodes. If there is none, as with a lone Radiology without episodes or an empty list, nothing
// is marked.
TEST(BuiltinSpecialties, EnsurePrimaryRules) {
  struct Case {
    std::vector<SpecialtyDefinition> entries;
    int primary;  // index that is primary afterwards, -1 for none
  };
  const Case cases[] = {
      {{definition("Radiology", true), definition("Occupational Medicine", false)}, 1},
      {{definition("Radiology", false), definition("Lab", true), definition("ENT", true)}, 1},
      {{definition("occupational medicine", true), definition("Lab", true)}, 0},
      {{definition("Radiology", false)}, -1},
      {{}, -1},
      {{definition("Lab", true), definition("ENT", true, true)}, 1},
  };
  for (const auto& c : cases) {
    SpecialtiesList list;
    list.specialties = c.entries;
    ensure_primary_specialty(list);
    // Looks at all entries, so a second one marked by mistake fails too. With -1 no index matches
    // and each must be unmarked.
    for (std::size_t i = 0; i < list.specialties.size(); ++i)
      EXPECT_EQ(list.specialties[i].is_primary, static_cast<int>(i) == c.primary) << i;
  }
}

TEST(BuiltinSpecialties, LoadAndPrimaryName) {
  test::TempDir vault;
  // No file: the built-in list, and nothing written.
  auto list = load_specialties_list(vault.path());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->specialties.size(), 20u);
  EXPECT_EQ(primary_specialty_name(vault.path()), "Occupational Medicine");
  // Loading must not create the folder as a side effect.
  EXPECT_FALSE(std::filesystem::exists(vault / "_meta"));

  struct Case {
    std::string file;
    std::string primary;
    bool loads;
  };
  // With two marked entries the first wins. A list whose one entry has no episodes loads, but the
  // name falls back to the built-in one. Text that is not JSON makes loading fail, yet the primary
  // name is still answered.
  const Case cases[] = {
      {R"({"specialties":[]})", "Occupational Medicine", true},
      {R"({"specialties":[{"name":"A","hasEpisodes":true,"alwaysCreate":false,"isPrimary":true},
                          {"name":"B","hasEpisodes":true,"alwaysCreate":false,"isPrimary":true}]})",
       "A", true},
      {R"({"specialties":[{"name":"A","hasEpisodes":false,"alwaysCreate":false}]})", "Occupational Medicine", true},
      {R"({"specialties":[{"name":"A","hasEpisodes":false,"alwaysCreate":false},
                          {"name":"B","hasEpisodes":true,"alwaysCreate":false}]})",
       "B", true},
      {"not json", "Occupational Medicine", false},
      // Names that would leave the person folder never become the default specialty.
      {R"({"specialties":[{"name":"../x","hasEpisodes":true,"alwaysCreate":true,"isPrimary":true}]})",
       "Occupational Medicine", true},
      {R"({"specialties":[{"name":"","hasEpisodes":true,"alwaysCreate":true,"isPrimary":true}]})",
       "Occupational Medicine", true},
  };
  for (const auto& c : cases) {
    // Overwrites the file of the previous case, and both calls after it see the new text, so
    // nothing may be remembered between cases.
    vault.write("_meta/specialties.json", c.file);
    EXPECT_EQ(primary_specialty_name(vault.path()), c.primary) << c.file;
    auto loaded = load_specialties_list(vault.path());
    EXPECT_EQ(loaded.has_value(), c.loads) << c.file;
    if (!c.loads) {
      EXPECT_EQ(loaded.error().kind(), core::ErrorKind::ParseError);
    }
  }

  // The byte FF can't occur in UTF-8. This is reported as a read error, before the JSON is looked
  // at, and not as a parse error.
  vault.write("_meta/specialties.json", "{\"specialties\":[{\"name\":\"\xff\"}]}");
  auto bad_utf8 = load_specialties_list(vault.path());
  ASSERT_FALSE(bad_utf8);
  EXPECT_EQ(bad_utf8.error().kind(), core::ErrorKind::FileReadError);

  // The file has to go first, because a folder can't be made where a file of that name stands. A
  // folder there exists but can't be read, so it must not be taken for a missing file.
  std::filesystem::remove(vault / "_meta/specialties.json");
  std::filesystem::create_directories(vault / "_meta/specialties.json");
  auto folder = load_specialties_list(vault.path());
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().kind(), core::ErrorKind::FileReadError);
  EXPECT_EQ(primary_specialty_name(vault.path()), "Occupational Medicine");
}

}  // namespace
}  // namespace mv::specialties
