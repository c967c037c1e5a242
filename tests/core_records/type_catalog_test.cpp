/*
 * Checks the catalog that turns C++ types into textual descriptions and collects the records,
 * enums and declared types it meets on the way. Describing a Leaf should register it once with its
 * fields in spec order, each with type, required flag and presence. The second test checks that
 * names stay unique: describing one type again is harmless, but another type under the same name
 * is recorded as an error.
 */
#include <gtest/gtest.h>

#include "core/record.h"

namespace mv::test {
namespace {

enum class Shade { Light, Dark };

}  // namespace
}  // namespace mv::test

// A specialisation has to be declared in a namespace that encloses the template, so the test's
// namespaces are closed before this and reopened after it.
template <>
struct mv::core::EnumTexts<mv::test::Shade> {
  static constexpr std::string_view texts[] = {"light", "dark"};
};

namespace mv::test {
namespace {

// One field per writing rule, so each presence shows.
struct Leaf {
  std::string name;
  std::optional<std::string> nick;  // absent: null (the record's default)
  std::optional<std::string> note;  // absent: left out
  std::vector<std::string> tags;    // empty: left out
  bool pinned = false;              // false: left out
  std::string kind = "plain";       // always written, not required
  std::optional<Shade> shade;       // absent: null, by rule
  float level = 0;                  // not finite: null
  // A vector of the type still being defined is allowed since C++17, as long as its members are
  // not used before the struct is complete.
  std::vector<Leaf> children;       // a record holding itself
  std::map<std::string, core::Value> extra;
  static const core::Record<Leaf>& record_spec();
};

const core::Record<Leaf>& Leaf::record_spec() {
  // Each modifier changes the field just above it. `nick` has none and so shows the record's
  // default, while `shade` states the same null rule explicitly.
  static const auto spec = core::Record<Leaf>("Leaf")
                               .required("name", &Leaf::name)
                               .field("nick", &Leaf::nick)
                               .field("note", &Leaf::note)
                               .omit_when_absent()
                               .field("tags", &Leaf::tags)
                               .omit_when_empty()
                               .field("pinned", &Leaf::pinned)
                               .only_when_true()
                               .field("kind", &Leaf::kind)
                               .field("shade", &Leaf::shade)
                               .null_when_absent()
                               .field("level", &Leaf::level)
                               .field("children", &Leaf::children)
                               .catch_all(&Leaf::extra);
  return spec;
}

// Another type that takes the record's name.
struct OtherLeaf {
  std::string id;
  static const core::Record<OtherLeaf>& record_spec() {
    // The catalog sees the name given here, not the C++ type name, so this collides with the other
    // record called Leaf.
    static const auto spec = core::Record<OtherLeaf>("Leaf").required("id", &OtherLeaf::id);
    return spec;
  }
};

// Only a tag: DeclaredJson takes the name shown in the description from `type_name`.
struct TreeShape {
  static constexpr std::string_view type_name = "Tree";
};

TEST(TypeCatalog, DescribesTypesRecordsAndHowEachFieldIsWritten) {
  core::TypeCatalog c;
  EXPECT_EQ(c.describe<std::optional<std::vector<Leaf>>>(), "optional<array<record<Leaf>>>");
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // argument.
  EXPECT_EQ((c.describe<std::map<std::string, std::uint64_t>>()), "map<string,u64>");
  EXPECT_EQ(c.describe<core::DeclaredJson<TreeShape>>(), "declared<Tree>");
  EXPECT_EQ(c.describe<nlohmann::json>(), "json");
  EXPECT_EQ(c.describe<float>(), "f32");
  ASSERT_TRUE(c.errors().empty());

  ASSERT_EQ(c.records().size(), 1u);  // described once, though it holds itself
  const auto& r = c.records()[0];
  EXPECT_EQ(r.name, "Leaf");
  EXPECT_TRUE(r.catch_all);
  using P = core::Presence;
  struct Row {
    std::string key, type;
    bool required;
    P presence;
  };
  // Required concerns reading and presence concerns writing, so the two vary separately: `kind`
  // may be missing from the input yet is always written. `level` is nullable although it is no
  // optional, because a float that is not finite is written as null.
  const std::vector<Row> rows = {
      {"name", "string", true, P::Always},
      {"nick", "optional<string>", false, P::Nullable},
      {"note", "optional<string>", false, P::Omittable},
      {"tags", "array<string>", false, P::Omittable},
      {"pinned", "boolean", false, P::Omittable},
      {"kind", "string", false, P::Always},
      {"shade", "optional<enum<Shade>>", false, P::Nullable},
      {"level", "f32", false, P::Nullable},
      {"children", "array<record<Leaf>>", false, P::Always},
  };
  ASSERT_EQ(r.fields.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(r.fields[i].key, rows[i].key);
    EXPECT_EQ(r.fields[i].type, rows[i].type) << rows[i].key;
    EXPECT_EQ(r.fields[i].required, rows[i].required) << rows[i].key;
    EXPECT_EQ(r.fields[i].presence, rows[i].presence) << rows[i].key;
  }
  // Shade is never described directly; it enters the catalog through Leaf's `shade` field.
  ASSERT_EQ(c.enums().size(), 1u);
  EXPECT_EQ(c.enums()[0].name, "Shade");
  EXPECT_EQ(c.enums()[0].texts, (std::vector<std::string>{"light", "dark"}));
  EXPECT_EQ(c.declared(), std::vector<std::string>{"Tree"});
}

TEST(TypeCatalog, TwoTypesUnderOneNameAreAnError) {
  core::TypeCatalog c;
  // The repeated call adds no error, so the catalog tells the same type seen twice from two types
  // sharing a name.
  c.describe<Leaf>();
  c.describe<Leaf>();
  EXPECT_TRUE(c.errors().empty());
  c.describe<OtherLeaf>();
  ASSERT_EQ(c.errors().size(), 1u);
  EXPECT_EQ(c.errors()[0], "two different types are named Leaf");
}

}  // namespace
}  // namespace mv::test
