#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "modules/reports/persons_cache.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using mv::reports::load_persons_cache;
using mv::reports::persons_cache_file;
using mv::reports::store_persons_cache;
using nlohmann::json;

namespace {

const json kIndex = {{"Élodie (1980)",
                      {{"cases", {{{"id", "c1"}, {"label", "Knee"}}}},
                       {"companies", {"Acme BV"}},
                       {"is_private", true},
                       {"appointment_datetime", "2026-12-16T09:00"},
                       {"searchText", "élodie acme bv knee "},
                       {"specialties", {{"S", {{"episodes", {{"E", 3}}}, {"type", "episodes"}}}}}}},
                     {"Jan",
                      {{"cases", json::array()},
                       {"companies", json::array()},
                       {"searchText", "jan "},
                       {"specialties", json::object()}}}};

// What the cache keeps of kIndex: each row as it shows before it is opened, in an entry's shape.
const json kRows = {
    {"Élodie (1980)",
     {{"cases", json::array()},
      {"companies", {"Acme BV"}},
      {"is_private", true},
      {"appointment_datetime", "2026-12-16T09:00"},
      {"searchText", ""},
      {"specialties", json::object()}}},
    {"Jan",
     {{"cases", json::array()}, {"companies", json::array()}, {"searchText", ""}, {"specialties", json::object()}}}};

}  // namespace

TEST(PersonsCache, KeptPerVaultAndReadBackAsWritten) {
  mv::test::TempDir t;
  const fs::path cache = t / "cache";
  EXPECT_FALSE(load_persons_cache(cache, t / "vault"));
  store_persons_cache(cache, t / "vault", kIndex);
  auto text = load_persons_cache(cache, t / "vault");
  ASSERT_TRUE(text);
  EXPECT_EQ(json::parse(*text), kRows);
  // The same vault by another spelling of its path; another vault has no cache of its own yet.
  EXPECT_EQ(load_persons_cache(cache, t / "x/../vault/"), text);
  EXPECT_FALSE(load_persons_cache(cache, t / "other"));
  // A newer read replaces the older whole; no temporary file stays beside it.
  store_persons_cache(cache, t / "vault", json::object({{"Jan", kIndex["Jan"]}}));
  EXPECT_EQ(json::parse(*load_persons_cache(cache, t / "vault")), json::object({{"Jan", kRows["Jan"]}}));
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(persons_cache_file(cache, t / "vault").parent_path()))
    ++files;
  EXPECT_EQ(files, 1u);
}

TEST(PersonsCache, AFileNotWholeAsWrittenIsIgnored) {
  mv::test::TempDir t;
  const fs::path cache = t / "cache";
  const fs::path vault = t / "vault";
  store_persons_cache(cache, vault, kIndex);
  const fs::path file = persons_cache_file(cache, vault);
  const std::string good = mv::test::read_file(file);
  const std::size_t eol = good.find('\n');
  const std::string head = good.substr(0, eol + 1);
  json moved = json::parse(head);
  moved["vault"] = (t / "other").string();
  const std::string other_vault = moved.dump() + "\n" + good.substr(eol + 1);
  std::string flipped = good;
  flipped[eol + 10] ^= 0x01;
  struct Case {
    const char* what;
    std::string content;
  } cases[] = {
      {"empty", ""},
      {"not JSON", "garbage\n{}"},
      {"no body", head},
      {"cut short", good.substr(0, good.size() - 5)},
      {"longer", good + " "},
      {"a changed byte", flipped},
      {"written for another vault", other_vault},
  };
  for (const auto& c : cases) {
    t.write(fs::relative(file, t.path()).string(), c.content);
    EXPECT_FALSE(load_persons_cache(cache, vault)) << c.what;
  }
}
