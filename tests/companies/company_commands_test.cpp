// Organisation commands through the command table.

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "support/command_call.h"
#include "support/temp_dir.h"

namespace mv::companies {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::call;

TEST(CompanyCommands, SaveGetDelete) {
  test::TempDir t;
  const std::string vp = t.path().string();
  EXPECT_EQ(call("get_all_companies", {{"vaultPath", vp}}).value, json::array());
  auto blank = call("get_company_metadata", {{"companyName", "Nobody "}, {"vaultPath", vp}});
  ASSERT_TRUE(blank.ok) << blank.value;
  EXPECT_EQ(blank.value["name"], "Nobody ");
  EXPECT_EQ(blank.value["organization_type"], "client");
  EXPECT_EQ(call("get_all_companies", {{"vaultPath", vp}}).value, json::array());

  ASSERT_TRUE(call("save_company_metadata", {{"metadata", {{"name", "Acme"}, {"departments", {{{"name", "Ops"}}}}}},
                                             {"company", "x"},
                                             {"vaultPath", vp}})
                  .ok);
  ASSERT_TRUE(call("save_company_metadata", {{"metadata", {{"name", " Acme"}}}, {"vaultPath", vp}}).ok);
  // Replacing drops what the new record lacks.
  ASSERT_TRUE(call("save_company_metadata", {{"metadata", {{"name", "Acme"}, {"notes", "N"}}}, {"vaultPath", vp}}).ok);
  auto acme = call("get_company_metadata", {{"companyName", "Acme"}, {"vaultPath", vp}});
  EXPECT_TRUE(acme.value["departments"].is_null());
  EXPECT_EQ(acme.value["notes"], "N");
  EXPECT_EQ(call("get_all_companies", {{"vaultPath", vp}}).value.size(), 2u);

  auto empty = call("save_company_metadata", {{"metadata", {{"name", "  "}}}, {"vaultPath", "../x"}});
  EXPECT_EQ(empty.message(), "Company name cannot be empty");
  auto arr = call("save_company_metadata", {{"metadata", json::array({"Acme"})}, {"vaultPath", vp}});
  EXPECT_EQ(arr.message(),
            "invalid args `metadata` for command `save_company_metadata`: invalid type: sequence, expected struct "
            "CompanyMetadata");

  auto missing = call("delete_company_metadata", {{"companyName", "acme"}, {"vaultPath", vp}});
  EXPECT_EQ(missing.type(), "FileNotFound");
  EXPECT_EQ(missing.message(), "Company 'acme' not found in metadata");
  ASSERT_TRUE(call("delete_company_metadata", {{"companyName", "Acme"}, {"vaultPath", vp}}).ok);
  auto rest = call("get_all_companies", {{"vaultPath", vp}}).value;
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0]["name"], " Acme");
  // The remaining organisation now holds the bare file name.
  EXPECT_NE(test::read_file(t / "_meta/companies/acme.md").find("name: ' Acme'"), std::string::npos);
  EXPECT_FALSE(fs::exists(t / "_meta/companies/acme-2.md"));
}

TEST(CompanyCommands, ConcurrentSavesOfDifferentOrganisationsBothSurvive) {
  test::TempDir t;
  const std::string vp = t.path().string();
  std::vector<std::thread> threads;
  threads.reserve(16);
  for (int i = 0; i < 16; ++i)
    threads.emplace_back([&, i] {
      EXPECT_TRUE(
          call("save_company_metadata", {{"metadata", {{"name", "Org " + std::to_string(i)}}}, {"vaultPath", vp}}).ok);
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(call("get_all_companies", {{"vaultPath", vp}}).value.size(), 16u);
}

TEST(CompanyCommands, Rename) {
  test::TempDir t;
  const std::string vp = t.path().string();
  ASSERT_TRUE(call("save_company_metadata", {{"metadata", {{"name", "Acme"}}}, {"vaultPath", vp}}).ok);
  ASSERT_TRUE(call("save_company_metadata", {{"metadata", {{"name", "Beta"}}}, {"vaultPath", vp}}).ok);
  const std::string legacy =
      R"({"name":"P","date_of_birth":"d","companies":[{"name":"Acme"},{"name":"acme"},{"name":"Acme"}]})";
  t.write("P/patient.json", legacy);
  t.write("Q/person.json", "not json");
  t.write("R/person.json", R"({"name":"R",  "companies":{"name":"Acme"}})");
  // Saved by another editor with a byte-order mark: still a person file whose link follows.
  t.write("S/person.json",
          "\xEF\xBB\xBF"
          R"({"name":"S","companies":[{"name":"Acme"}]})");

  EXPECT_EQ(call("rename_company", {{"oldName", "Acme"}, {"newName", "Acme"}, {"vaultPath", "../x"}}).value, nullptr);
  EXPECT_EQ(call("rename_company", {{"oldName", "Acme"}, {"newName", "  "}, {"vaultPath", vp}}).message(),
            "New company name cannot be empty");
  EXPECT_EQ(call("rename_company", {{"oldName", "Nope"}, {"newName", "Beta"}, {"vaultPath", vp}}).message(),
            "Company 'Beta' already exists");
  EXPECT_EQ(call("rename_company", {{"oldName", "Nope"}, {"newName", "X"}, {"vaultPath", vp}}).message(),
            "Company 'Nope' not found in metadata");

  ASSERT_TRUE(call("rename_company", {{"oldName", "Acme"}, {"newName", "Acme Group"}, {"vaultPath", vp}}).ok);
  EXPECT_TRUE(fs::exists(t / "_meta/companies/acme-group.md"));
  EXPECT_FALSE(fs::exists(t / "_meta/companies/acme.md"));
  EXPECT_FALSE(fs::exists(t / "P/patient.json"));
  auto doc = json::parse(test::read_file(t / "P/person.json"));
  EXPECT_EQ(doc["companies"][0]["name"], "Acme Group");
  EXPECT_EQ(doc["companies"][1]["name"], "acme");
  EXPECT_EQ(doc["companies"][2]["name"], "Acme Group");
  EXPECT_EQ(test::read_file(t / "Q/person.json"), "not json");
  EXPECT_EQ(test::read_file(t / "R/person.json"), R"({"name":"R",  "companies":{"name":"Acme"}})");
  EXPECT_EQ(json::parse(test::read_file(t / "S/person.json"))["companies"][0]["name"], "Acme Group");
}

TEST(CompanyCommands, KindsAndDepartments) {
  test::TempDir t;
  const std::string vp = t.path().string();
  EXPECT_EQ(
      call("ensure_organization_exists", {{"name", " "}, {"organizationType", "client"}, {"vaultPath", "../x"}}).value,
      false);
  EXPECT_EQ(
      call("ensure_organization_exists", {{"name", "Zorg"}, {"organizationType", "Referral"}, {"vaultPath", vp}}).value,
      true);
  EXPECT_EQ(
      call("ensure_organization_exists", {{"name", "Zorg"}, {"organizationType", "arbodienst"}, {"vaultPath", vp}})
          .value,
      false);
  EXPECT_EQ(
      call("ensure_organization_exists", {{"name", "b-arbo"}, {"organizationType", "arbodienst"}, {"vaultPath", vp}})
          .value,
      true);
  EXPECT_EQ(
      call("ensure_organization_exists", {{"name", "A-arbo"}, {"organizationType", "ARBODIENST"}, {"vaultPath", vp}})
          .value,
      true);
  EXPECT_EQ(
      call("ensure_organization_exists", {{"name", "Odd"}, {"organizationType", "weird"}, {"vaultPath", vp}}).value,
      true);
  auto zorg = call("get_company_metadata", {{"companyName", "Zorg"}, {"vaultPath", vp}});
  EXPECT_EQ(zorg.value["organization_type"], "referral");
  EXPECT_EQ(zorg.value["care_types"], json::array());
  EXPECT_EQ(zorg.value["accepts_bedrijfsarts_referral"], true);
  EXPECT_EQ(call("get_company_metadata", {{"companyName", "Odd"}, {"vaultPath", vp}}).value["organization_type"],
            "client");

  EXPECT_EQ(call("get_organizations_by_type", {{"organizationType", "ARBODIENST"}, {"vaultPath", vp}}).value,
            json({"A-arbo", "b-arbo"}));
  auto unknown = call("get_organizations_by_type", {{"organizationType", " client"}, {"vaultPath", vp}});
  EXPECT_EQ(unknown.message(), "Unknown organization type:  client");
  EXPECT_EQ(call("get_organizations_by_type", {{"organizationType", "x"}, {"vaultPath", "a/../b"}}).type(),
            "ValidationError");

  EXPECT_EQ(call("add_department", {{"companyName", "Nope"}, {"departmentPath", json::array()}, {"vaultPath", "../x"}})
                .message(),
            "Department path cannot be empty");
  ASSERT_TRUE(
      call("add_department", {{"companyName", "Odd"}, {"departmentPath", {"Ops", "Night"}}, {"vaultPath", vp}}).ok);
  ASSERT_TRUE(
      call("add_department", {{"companyName", "Odd"}, {"departmentPath", {"Ops", "Day"}}, {"vaultPath", vp}}).ok);
  ASSERT_TRUE(call("add_department", {{"companyName", "Odd"}, {"departmentPath", {"ops"}}, {"vaultPath", vp}}).ok);
  auto odd = call("get_company_metadata", {{"companyName", "Odd"}, {"vaultPath", vp}});
  EXPECT_EQ(
      odd.value["departments"].dump(),
      R"([{"children":[{"children":[],"name":"Night"},{"children":[],"name":"Day"}],"name":"Ops"},{"children":[],"name":"ops"}])");
  EXPECT_EQ(call("add_department", {{"companyName", "odd"}, {"departmentPath", {"x"}}, {"vaultPath", vp}}).message(),
            "Company 'odd' not found");

  ASSERT_TRUE(
      call("save_departments", {{"companyName", "Odd"}, {"departments", {{{"name", "Only"}}}}, {"vaultPath", vp}}).ok);
  EXPECT_EQ(call("get_company_metadata", {{"companyName", "Odd"}, {"vaultPath", vp}}).value["departments"].size(), 1u);
  ASSERT_TRUE(call("save_departments", {{"companyName", "Odd"}, {"departments", json::array()}, {"vaultPath", vp}}).ok);
  EXPECT_TRUE(call("get_company_metadata", {{"companyName", "Odd"}, {"vaultPath", vp}}).value["departments"].is_null());
  auto bad = call("save_departments",
                  {{"companyName", "Odd"}, {"departments", {{{"children", json::array()}}}}, {"vaultPath", vp}});
  EXPECT_EQ(bad.message(), "invalid args `departments` for command `save_departments`: missing field `name`");
}

}  // namespace
}  // namespace mv::companies
