#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include <nlohmann/json.hpp>

#include "core/json_util.h"
#include "core/value.h"
#include "core/yaml_emit.h"

namespace mv::core {
namespace {

// GTK sets the process locale from the desktop; under a Dutch locale printf would write
// "337,5". Everything written or read as data must stay with the full stop.
class CommaLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "nl_NL.UTF-8") == nullptr)
      GTEST_FAIL() << "nl_NL.UTF-8 locale missing (scripts/setup makes it)";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", 337.5);
    ASSERT_STREQ(buf, "337,5") << "the locale should really use a decimal comma";
  }
  void TearDown() override { std::setlocale(LC_ALL, previous_.c_str()); }
  std::string previous_;
};

TEST_F(CommaLocale, NumbersAsDataKeepTheFullStop) {
  EXPECT_EQ(format_double(337.5), "337.5");
  EXPECT_EQ(format_double(32), "32.0");
  EXPECT_EQ(dump_compact(nlohmann::json::parse(R"({"h":36.5})")), R"({"h":36.5})");

  auto yaml = emit_yaml(Value(Value::Mapping{{Value(std::string("hours")), Value(36.5)}}));
  ASSERT_TRUE(yaml) << yaml.error();
  EXPECT_NE(yaml->find("hours: 36.5"), std::string::npos) << *yaml;

  auto back = parse_yaml_value("hours: 36.5\n");
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(value_to_json(*back)["hours"].get<double>(), 36.5);
}

}  // namespace
}  // namespace mv::core
