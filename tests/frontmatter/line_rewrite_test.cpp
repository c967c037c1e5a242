/*
 * Checks how the specialty and episode lines of a front matter are replaced while its other lines
 * and the body keep their content. A table fixes the exact output, a list of awkward names is read
 * back through the YAML parser, and random texts compare the rewrite with split_frontmatter, which
 * decides whether there is front matter at all.
 */
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "core/value.h"
#include "modules/frontmatter/line_rewrite.h"
#include "modules/frontmatter/split.h"

namespace mv::frontmatter {
namespace {

TEST(LineRewrite, Table) {
  struct Case {
    const char* name;
    std::string text;
    // An absent specialty or episode leaves the lines of that key alone; an absent result means
    // the text has no front matter to rewrite.
    std::optional<std::string> specialty;
    std::optional<std::string> episode;
    std::optional<std::string> result;
  };
  // A line changes only if it starts with the exact key: "episodes:", "Episode:" and an indented
  // "episode:" stay, and no line is added for a key that is not there. The old value goes together
  // with its trailing comment. The output drops the byte order mark, ends front-matter lines in LF
  // and has one blank line before the body, whose own bytes stay as they were.
  const Case cases[] = {
      {"episode only", "---\nspecialty: A\nepisode: Old\ntitle: T\n---\n\nbody", std::nullopt, "New",
       "---\nspecialty: A\nepisode: New\ntitle: T\n---\n\nbody"},
      {"both", "---\nepisode: Old # note\nspecialty: A\n---\nbody", "B", "New",
       "---\nepisode: New\nspecialty: B\n---\n\nbody"},
      {"every matching line", "---\nepisode: 1\nepisode: 2\n---\n", std::nullopt, "E",
       "---\nepisode: E\nepisode: E\n---\n\n"},
      {"no episode line", "\xEF\xBB\xBF\n---\r\ntitle: T\r\n---\r\n\r\nline\r\n", std::nullopt, "E",
       "---\ntitle: T\n---\n\nline\r\n"},
      {"indented and longer keys stay", "---\nmeta:\n  episode: Old\nepisodes: 3\nspecialty_id: 4\n---\n", "S", "E",
       "---\nmeta:\n  episode: Old\nepisodes: 3\nspecialty_id: 4\n---\n\n"},
      {"case of the key matters", "---\nEpisode: Old\n---\n", std::nullopt, "E", "---\nEpisode: Old\n---\n\n"},
      {"empty front matter", "---\n---\nbody", "S", "E", "---\n\n---\n\nbody"},
      {"no front matter", "no front matter\n", "S", "E", std::nullopt},
      {"quoted value", "---\nepisode: Old\n---\n", std::nullopt, "12", "---\nepisode: '12'\n---\n\n"},
      {"crlf keeps body", "---\r\nepisode: Old\r\n---\r\nbody\r\nmore\r\n", std::nullopt, "E",
       "---\nepisode: E\n---\n\nbody\r\nmore\r\n"},
  };
  for (const auto& c : cases) {
    // These views point into the strings of `c`, which outlive the call.
    std::optional<std::string_view> spec, ep;
    if (c.specialty) spec = *c.specialty;
    if (c.episode) ep = *c.episode;
    EXPECT_EQ(rewrite_frontmatter_location(c.text, spec, ep), c.result) << c.name;
  }
  EXPECT_EQ(rewrite_frontmatter_episode("---\nspecialty: A\nepisode: B\n---\n", "C"),
            "---\nspecialty: A\nepisode: C\n---\n\n");
}

TEST(LineRewrite, NewNamesReadBackExactly) {
  // Written bare, "true" would come back as a boolean and "" as null, and neither equals the name.
  // "a\nb" needs more than one line, so the title after it shows that the following line is still
  // read as its own key.
  for (const std::string name : {"Knee: left", "Episode 1 #b", "[old]", "'x", "\"q\"", "true", "null", "0612345678",
                                 "1.5", "-dash", " padded ", "", "Caf\xc3\xa9", "a\nb"}) {
    auto out = rewrite_frontmatter_location("---\nspecialty: S\nepisode: E\ntitle: T\n---\n", name, name);
    ASSERT_TRUE(out) << name;
    auto split = split_frontmatter(*out);
    ASSERT_TRUE(split) << *out;
    auto j = core::parse_yaml_json(split->frontmatter);
    ASSERT_TRUE(j) << name << ": " << j.error() << "\n" << *out;
    EXPECT_EQ((*j)["episode"], name) << *out;
    EXPECT_EQ((*j)["specialty"], name) << *out;
    EXPECT_EQ((*j)["title"], "T") << *out;
  }
}

// Random texts: a rewrite exists exactly when the text has front matter, keeps its body, and
// is itself a text with front matter that a second rewrite leaves unchanged (without CRs).
TEST(LineRewrite, FuzzedInputs) {
  // Delimiters, line ends, keys and the byte order mark, plus near misses such as "--- " and an
  // indented key, so that random joins often come close to real front matter.
  const std::string pieces[] = {"---",          "\n",           "\r\n", "\r", "episode:", "specialty:", " x",
                                "  episode: y", "\xEF\xBB\xBF", "--- ", "#",  "\xff",     "a: 1"};
  // The fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 rng(99);
  for (int iter = 0; iter < 100000; ++iter) {
    std::string text;
    // Between 0 and 13 pieces, so the empty text occurs too.
    const int n = static_cast<int>(rng() % 14);
    for (int i = 0; i < n; ++i) {
      // About one pick in ten is a random byte, which also brings in NULs and invalid UTF-8.
      if (rng() % 10 == 0) {
        text.push_back(static_cast<char>(rng() & 0xFF));
      } else {
        text += pieces[rng() % std::size(pieces)];
      }
    }
    auto split = split_frontmatter(text);
    auto out = rewrite_frontmatter_location(text, "S", "E");
    ASSERT_EQ(out.has_value(), split.has_value()) << testing::PrintToString(text);
    if (!out) continue;
    auto again = split_frontmatter(*out);
    ASSERT_TRUE(again) << testing::PrintToString(*out);
    ASSERT_EQ(again->body, split->body);
    // Only one CR before each LF goes, so a line of several CRs settles after more passes.
    if (text.find('\r') == std::string::npos) {
      ASSERT_EQ(rewrite_frontmatter_location(*out, "S", "E"), *out) << testing::PrintToString(text);
    }
  }
}

}  // namespace
}  // namespace mv::frontmatter
