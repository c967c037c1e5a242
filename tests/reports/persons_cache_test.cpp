#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "modules/reports/persons_cache.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using mv::reports::load_persons_cache;
using mv::reports::persons_cache_file;
using mv::reports::store_persons_cache;
using nlohmann::json;

namespace {

unsigned mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

// The file as store_persons_cache writes it, for a body of the caller's choosing: the head
// names the vault, the body's length and its check, as a forger who knows the format would.
std::string forged_file(const fs::path& cache, const fs::path& vault, const std::string& body) {
  store_persons_cache(cache, vault, json::object());
  const std::string good = mv::test::read_file(persons_cache_file(cache, vault));
  json head = json::parse(good.substr(0, good.find('\n')));
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : body) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  head["bytes"] = body.size();
  head["check"] = hex;
  return head.dump() + "\n" + body;
}

long max_rss_kib() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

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

// The cache holds every person's name, birth date, companies and appointment: only its owner may
// read it, and it is kept for the vault read last alone.
TEST(PersonsCache, KeptForItsOwnerAndTheLastVaultOnly) {
  mv::test::TempDir t;
  const fs::path cache = t / "cache";
  // A folder and a file left by an earlier version with the default permissions.
  fs::create_directories(cache / "persons-index");
  fs::permissions(cache / "persons-index", fs::perms(0755), fs::perm_options::replace);
  t.write(fs::relative(persons_cache_file(cache, t / "a"), t.path()).string(), "old");
  fs::permissions(persons_cache_file(cache, t / "a"), fs::perms(0644), fs::perm_options::replace);
  const mode_t was = ::umask(022);
  store_persons_cache(cache, t / "a", kIndex);
  ::umask(was);
  const fs::path file_a = persons_cache_file(cache, t / "a");
  EXPECT_EQ(mode_of(cache / "persons-index"), 0700u);
  EXPECT_EQ(mode_of(file_a), 0600u);
  ASSERT_TRUE(load_persons_cache(cache, t / "a"));

  // Reading another vault drops the rows of the first; what is not a cache file stays.
  t.write(fs::relative(cache / "persons-index" / "notes.txt", t.path()).string(), "x");
  store_persons_cache(cache, t / "b", kIndex);
  EXPECT_FALSE(fs::exists(file_a));
  EXPECT_FALSE(load_persons_cache(cache, t / "a"));
  EXPECT_TRUE(load_persons_cache(cache, t / "b"));
  EXPECT_EQ(mode_of(persons_cache_file(cache, t / "b")), 0600u);
  EXPECT_TRUE(fs::exists(cache / "persons-index" / "notes.txt"));
}

// A body whose length and check match its head is still answered only when it is one JSON
// object on one line: it is spliced into the reply as it stands.
TEST(PersonsCache, ABodyThatIsNotOneObjectIsIgnored) {
  mv::test::TempDir t;
  const fs::path cache = t / "cache";
  const fs::path vault = t / "vault";
  const fs::path rel = fs::relative(persons_cache_file(cache, vault), t.path());
  struct Case {
    const char* what;
    std::string body;
    bool answered;
  } cases[] = {
      {"an object", R"({"Jan":{"cases":[],"companies":[],"searchText":"","specialties":{}}})", true},
      {"an object and members of the reply after it", R"({"Jan":{}},"ok":false,"x":{"y":1})", false},
      {"an object cut short", R"({"Jan":{)", false},
      {"two objects", R"({}{})", false},
      {"an object over two lines", "{\"Jan\":\n{}}", false},
      {"an object ending a line", "{}\r", false},
      {"an array", "[]", false},
  };
  for (const auto& c : cases) {
    const std::string file = forged_file(cache, vault, c.body);
    t.write(rel.string(), file);
    auto text = load_persons_cache(cache, vault);
    EXPECT_EQ(text.has_value(), c.answered) << c.what;
    if (text) {
      EXPECT_EQ(*text, c.body) << c.what;
    }
  }
}

// A cache file grown far past what any vault's rows take is refused by its size, before any of
// it is read.
TEST(PersonsCache, AHugeFileIsRefusedUnread) {
  mv::test::TempDir t;
  const fs::path cache = t / "cache";
  const fs::path vault = t / "vault";
  store_persons_cache(cache, vault, kIndex);
  const fs::path file = persons_cache_file(cache, vault);
  const std::string good = mv::test::read_file(file);
  // The good file's head and body, then a hole: 512 MiB of zeros that take no disk.
  const off_t huge = off_t{512} << 20;
  ASSERT_EQ(::truncate(file.c_str(), huge), 0);
  const long before = max_rss_kib();
  EXPECT_FALSE(load_persons_cache(cache, vault));
  // Nothing near the file's size was held in memory.
  EXPECT_LT(max_rss_kib() - before, 64 * 1024);
  ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(good.size())), 0);
  EXPECT_TRUE(load_persons_cache(cache, vault));
}
