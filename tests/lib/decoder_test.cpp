// Argument decoding of the command declarations: keys, types, ranges and the refusal texts.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/command.h"
#include "lib/runtime.h"

namespace {

using mv::lib::Answer;
using mv::lib::App;
using mv::lib::arg;
using mv::lib::Command;
using mv::lib::Mode;
using mv::lib::Payload;
using mv::lib::Reply;
using nlohmann::json;

App test_app() { return App(std::make_shared<mv::lib::Runtime>(), nullptr); }

Payload js(const char* text) { return Payload{json::parse(text), false}; }

// get_cases-shaped: a required text and an optional vault path; the body echoes both.
Command get_cases() {
  return mv::lib::command(
      "get_cases", Mode::Task,
      [](const App&, std::string patient, std::optional<std::string> vault) -> Reply {
        return json{{"patient", patient}, {"vault", vault ? json(*vault) : json(nullptr)}};
      },
      arg<std::string>("patient"), arg<std::optional<std::string>>("vaultPath"));
}

// generate_report-shaped numbers.
Command numbers() {
  return mv::lib::command(
      "generate_report", Mode::Task,
      [](const App&, std::uint32_t max_tokens, double temperature, std::optional<std::uint32_t> age,
         std::optional<std::int64_t> lead) -> Reply {
        return json{{"maxTokens", max_tokens},
                    {"temperature", temperature},
                    {"age", age ? json(*age) : json(nullptr)},
                    {"lead", lead ? json(*lead) : json(nullptr)}};
      },
      arg<std::uint32_t>("maxTokens"), arg<double>("temperature"), arg<std::optional<std::uint32_t>>("age"),
      arg<std::optional<std::int64_t>>("sysLeadMs"));
}

Command collections() {
  return mv::lib::command(
      "save_departments", Mode::Task,
      [](const App&, std::vector<std::string> path, std::optional<std::map<std::string, std::string>> creds,
         std::optional<bool> flag, std::optional<json> data) -> Reply {
        json c = nullptr;
        if (creds) c = *creds;
        return json{{"path", path},
                    {"creds", c},
                    {"flag", flag ? json(*flag) : json(nullptr)},
                    {"data", data ? *data : json("none")}};
      },
      arg<std::vector<std::string>>("departmentPath"),
      arg<std::optional<std::map<std::string, std::string>>>("credentials"),
      arg<std::optional<bool>>("includeSubDepartments"), arg<std::optional<json>>("data"));
}

std::string missing(const std::string& cmd, const std::string& key) {
  return "invalid args `" + key + "` for command `" + cmd + "`: command " + cmd + " missing required key " + key;
}

TEST(Decoder, RefusalTexts) {
  App app = test_app();
  Command c = get_cases();
  struct Case {
    const char* payload;
    std::string error;
  } cases[] = {
      {R"({})", missing("get_cases", "patient")},
      {R"({"vaultPath":"v"})", missing("get_cases", "patient")},
      {R"({"patient":null})", "invalid args `patient` for command `get_cases`: invalid type: null, expected a string"},
      {R"({"patient":5})",
       "invalid args `patient` for command `get_cases`: invalid type: integer `5`, expected a string"},
      {R"({"patient":"A","vaultPath":true})",
       "invalid args `vaultPath` for command `get_cases`: invalid type: boolean `true`, expected a string"},
      // A payload that is JSON but no object has no keys at all.
      {R"(["A"])", missing("get_cases", "patient")},
      {R"("A")", missing("get_cases", "patient")},
  };
  for (const auto& k : cases) {
    Answer a = c.invoke(app, js(k.payload));
    EXPECT_FALSE(a.ok) << k.payload;
    EXPECT_EQ(a.value, json(k.error)) << k.payload;
  }
}

TEST(Decoder, BytesPayloadFailsEveryKeyedParameter) {
  App app = test_app();
  Answer a = get_cases().invoke(app, Payload{json::object(), true});
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.value, json("invalid args `patient` for command `get_cases`: command get_cases expected a value for key "
                          "patient but the IPC call used a bytes payload"));
}

TEST(Decoder, OptionalAbsentOrNullIsNoneAndExtraKeysAreIgnored) {
  App app = test_app();
  Command c = get_cases();
  for (const char* p : {R"({"patient":"A"})", R"({"patient":"A","vaultPath":null})",
                        R"({"patient":"A","app":{"x":1},"state":3,"company":"Acme"})"}) {
    Answer a = c.invoke(app, js(p));
    ASSERT_TRUE(a.ok) << p << " " << a.value.dump();
    EXPECT_EQ(a.value, (json{{"patient", "A"}, {"vault", nullptr}})) << p;
  }
  Answer a = c.invoke(app, js(R"({"vaultPath":"v","patient":"B"})"));
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.value, (json{{"patient", "B"}, {"vault", "v"}}));
}

TEST(Decoder, NumberRanges) {
  App app = test_app();
  Command c = numbers();
  struct Case {
    const char* payload;
    bool ok;
    const char* refused_key;
  } cases[] = {
      {R"({"maxTokens":0,"temperature":0.7})", true, ""},
      {R"({"maxTokens":4294967295,"temperature":1})", true, ""},
      {R"({"maxTokens":-1,"temperature":1})", false, "maxTokens"},
      {R"({"maxTokens":4294967296,"temperature":1})", false, "maxTokens"},
      {R"({"maxTokens":100.0,"temperature":1})", false, "maxTokens"},
      {R"({"maxTokens":"100","temperature":1})", false, "maxTokens"},
      {R"({"maxTokens":10,"temperature":"hot"})", false, "temperature"},
      {R"({"maxTokens":10,"temperature":1,"age":-3})", false, "age"},
      {R"({"maxTokens":10,"temperature":1,"age":null,"sysLeadMs":-9223372036854775808})", true, ""},
      {R"({"maxTokens":10,"temperature":1,"sysLeadMs":9223372036854775808})", false, "sysLeadMs"},
      {R"({"maxTokens":10,"temperature":1,"sysLeadMs":1.5})", false, "sysLeadMs"},
  };
  for (const auto& k : cases) {
    Answer a = c.invoke(app, js(k.payload));
    EXPECT_EQ(a.ok, k.ok) << k.payload << " " << a.value.dump();
    if (!k.ok) {
      ASSERT_TRUE(a.value.is_string()) << k.payload;
      std::string prefix = std::string("invalid args `") + k.refused_key + "` for command `generate_report`: ";
      EXPECT_EQ(a.value.get<std::string>().rfind(prefix, 0), 0u) << a.value.get<std::string>();
      EXPECT_GT(a.value.get<std::string>().size(), prefix.size());
    }
  }
  Answer a = c.invoke(app, js(R"({"maxTokens":7,"temperature":1,"age":40})"));
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.value["temperature"], json(1.0));
  EXPECT_EQ(a.value["age"], json(40));
}

TEST(Decoder, DecodingStopsAtTheFirstFailureInDeclaredOrder) {
  App app = test_app();
  // Both keys are wrong; the first declared parameter is named, whatever the key order.
  Answer a = numbers().invoke(app, js(R"({"temperature":"x","maxTokens":-1})"));
  ASSERT_FALSE(a.ok);
  EXPECT_EQ(a.value.get<std::string>().rfind("invalid args `maxTokens`", 0), 0u);
}

TEST(Decoder, ListsMapsBooleansAndJson) {
  App app = test_app();
  Command c = collections();
  Answer ok = c.invoke(
      app,
      js(R"({"departmentPath":["a","b"],"credentials":{"k":"v"},"includeSubDepartments":false,"data":[1,{"x":null}]})"));
  ASSERT_TRUE(ok.ok) << ok.value.dump();
  EXPECT_EQ(ok.value, json::parse(R"({"path":["a","b"],"creds":{"k":"v"},"flag":false,"data":[1,{"x":null}]})"));

  Answer none = c.invoke(app, js(R"({"departmentPath":[],"data":null})"));
  ASSERT_TRUE(none.ok);
  EXPECT_EQ(none.value, json::parse(R"({"path":[],"creds":null,"flag":null,"data":"none"})"));

  for (const char* bad :
       {R"({"departmentPath":["a",1]})", R"({"departmentPath":"a"})", R"({"departmentPath":null})",
        R"({"departmentPath":[],"credentials":{"k":1}})", R"({"departmentPath":[],"credentials":["k"]})",
        R"({"departmentPath":[],"includeSubDepartments":1})"}) {
    Answer a = c.invoke(app, js(bad));
    EXPECT_FALSE(a.ok) << bad;
    EXPECT_TRUE(a.value.is_string()) << bad;
  }
}

TEST(Decoder, CommandWithoutArgumentsAcceptsAnyPayload) {
  App app = test_app();
  int runs = 0;
  Command c = mv::lib::command("cloud_status", Mode::Task, [&](const App&) -> Reply {
    ++runs;
    return json{{"ok", true}};
  });
  for (const Payload& p : {Payload{json::object(), false}, Payload{json::parse(R"({"x":1})"), false},
                           Payload{json(nullptr), false}, Payload{json(42), false}, Payload{json::object(), true}}) {
    Answer a = c.invoke(app, p);
    EXPECT_TRUE(a.ok);
  }
  EXPECT_EQ(runs, 5);
}

TEST(Decoder, BodyErrorsAreSentInTheirJsonForm) {
  App app = test_app();
  Command c = mv::lib::command(
      "get_report_content", Mode::Task,
      [](const App&, std::string name) -> Reply {
        return mv::core::fail(mv::core::MavrelError::report_not_found(std::move(name)));
      },
      arg<std::string>("name"));
  Answer a = c.invoke(app, js(R"({"name":"r.md"})"));
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.value, json::parse(R"({"message":"r.md","type":"ReportNotFound"})"));

  Command api = mv::lib::command("generate_report", Mode::Task, [](const App&) -> Reply {
    return mv::core::fail(mv::core::MavrelError::api("Groq", 429, "slow down"));
  });
  Answer b = api.invoke(app, js("{}"));
  EXPECT_EQ(b.value.dump(), R"({"message":{"message":"slow down","provider":"Groq","status":429},"type":"ApiError"})");
}

}  // namespace
