// Job files, the cancel set and the text work of a finished generation.

#include <gtest/gtest.h>

#include "lib/app.h"
#include "lib/runtime.h"
#include "modules/jobs/generation_text.h"
#include "modules/jobs/job_registry.h"
#include "modules/jobs/stored_job.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using mv::jobs::StoredJob;

namespace {

StoredJob sample_job(const std::string& provider, const std::string& key) {
  StoredJob j;
  j.patient = "Jan";
  j.specialty = "Occupational Medicine";
  j.episode = "E1";
  j.filename = "r.md";
  j.payload.provider = provider;
  j.payload.model = "m1";
  j.payload.api_key = key;
  j.payload.max_tokens = 4096;
  j.payload.temperature = 0.7;
  j.payload.system_prompt = "sys";
  j.payload.user_prompt = "usr é";
  j.session_documents.push_back({"letter", "Brief", "Letter", "Write [[CONSULTATION]]"});
  return j;
}

}  // namespace

TEST(JobFile, PathRule) {
  for (auto [report, job] : std::vector<std::pair<const char*, const char*>>{{"report.md", ".report.job.json"},
                                                                             {"notes", ".notes.job.json"},
                                                                             {"a.b.md", ".a.b.job.json"},
                                                                             {".md", "..md.job.json"}}) {
    EXPECT_EQ(mv::jobs::job_sidecar_path(fs::path("/v/x") / report), fs::path("/v/x") / job) << report;
  }
}

TEST(JobFile, WritesWithoutTheKeyButForOllamaAndReadsBack) {
  mv::test::TempDir dir;
  struct Case {
    const char* provider;
    const char* stored_key;
  };
  for (Case c : {Case{"anthropic", ""}, Case{"groq", ""}, Case{"Ollama", "sk-secret"}, Case{"OLLAMA", "sk-secret"}}) {
    StoredJob job = sample_job(c.provider, "sk-secret");
    auto report = dir / "r.md";
    ASSERT_TRUE(mv::jobs::write_job_sidecar(report, job));
    EXPECT_EQ(job.payload.api_key, "sk-secret");  // the caller's job keeps its key
    std::string text = mv::test::read_file(dir / ".r.job.json");
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.find("\n  \"payload\": {\n    \"provider\""), std::string::npos) << text;
    EXPECT_NE(text.find("usr é"), std::string::npos);
    auto back = mv::jobs::read_job_sidecar(report);
    ASSERT_TRUE(back) << mv::core::describe_error(back.error());
    EXPECT_EQ(back->payload.api_key, c.stored_key) << c.provider;
    back->payload.api_key = job.payload.api_key;
    EXPECT_EQ(*back, job);
  }
  StoredJob empty = sample_job("groq", "k");
  empty.session_documents.clear();
  ASSERT_TRUE(mv::jobs::write_job_sidecar(dir / "r.md", empty));
  std::string text = mv::test::read_file(dir / ".r.job.json");
  EXPECT_NE(text.find("\"session_documents\": [],"), std::string::npos) << text;
  EXPECT_NE(text.find("\"extended_context\": null"), std::string::npos);
}

TEST(JobFile, ReadingRules) {
  const std::string payload =
      R"({"provider":"groq","model":"m","api_key":"sk-old","max_tokens":5,"temperature":1,"system_prompt":"s","user_prompt":"u"})";
  auto job_text = [&](const std::string& extra, const std::string& pay) {
    return R"({"patient":"P","specialty":"S","episode":"E","filename":"f.md","payload":)" + pay + extra + "}";
  };
  {
    auto j = mv::jobs::parse_job_text(job_text(R"(,"unknown":[1,{"x":2}])", payload));
    ASSERT_TRUE(j) << j.error();
    EXPECT_EQ(j->payload.api_key, "sk-old");  // an old file's key is handed to the caller
    EXPECT_EQ(j->payload.temperature, 1.0);
    EXPECT_FALSE(j->payload.extended_context.has_value());
    EXPECT_FALSE(j->vault_path.has_value());
    EXPECT_TRUE(j->session_documents.empty());
  }
  struct Bad {
    std::string text;
    std::string names;
  };
  std::string p_with = payload.substr(0, payload.size() - 1);
  for (const Bad& b : std::vector<Bad>{
           {R"({"patient":"P","specialty":"S","episode":"E","filename":"f.md"})", "payload"},
           {R"({"specialty":"S","episode":"E","filename":"f.md"})", "patient"},
           {job_text(R"(,"session_documents":null)", payload), "sequence"},
           {job_text(R"(,"patient":"again")", payload), "patient"},
           {job_text("", p_with + R"(,"max_tokens":6})"), "max_tokens"},
           {job_text("", R"({"provider":"groq","model":"m"})"), "api_key"},
           {job_text("", p_with + "}") + " x", ""},
       }) {
    auto j = mv::jobs::parse_job_text(b.text);
    ASSERT_FALSE(j) << b.text;
    EXPECT_NE(j.error().find(b.names), std::string::npos) << j.error();
  }
  for (const char* tokens : {"4096.0", "-1", "4294967296", "null"}) {
    std::string pay = R"({"provider":"groq","model":"m","api_key":"","max_tokens":)" + std::string(tokens) +
                      R"(,"temperature":1,"system_prompt":"s","user_prompt":"u"})";
    EXPECT_FALSE(mv::jobs::parse_job_text(job_text("", pay))) << tokens;
  }
}

TEST(JobFile, MissingFilesAndRewrite) {
  mv::test::TempDir dir;
  auto missing = mv::jobs::read_job_sidecar(dir / "gone.md");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), mv::core::ErrorKind::FileReadError);
  EXPECT_NE(missing.error().text().find("Cannot read job sidecar " + (dir / ".gone.job.json").string() + ": "),
            std::string::npos);
  auto nofolder = mv::jobs::write_job_sidecar(dir / "no" / "r.md", sample_job("groq", "k"));
  ASSERT_FALSE(nofolder);
  EXPECT_EQ(nofolder.error().kind(), mv::core::ErrorKind::FileNotFound);
  EXPECT_FALSE(fs::exists(dir / "no"));
  mv::jobs::delete_job_sidecar(dir / "gone.md");  // nothing to delete, nothing reported

  auto sidecar = dir.write(".r.job.json", "old");
  EXPECT_TRUE(mv::jobs::rewrite_job_sidecar({}, sidecar, "new"));
  EXPECT_EQ(mv::test::read_file(sidecar), "new");
  EXPECT_FALSE(fs::exists(dir / ".r.job.tmp"));
  EXPECT_FALSE(mv::jobs::rewrite_job_sidecar({}, dir / "no" / ".r.job.json", "x"));
}

TEST(JobRegistry, KeysCancelFlagsAndRunningClaims) {
  EXPECT_EQ(mv::jobs::generation_job_key("A", "B", "C", "D.md"), "A|B|C|D.md");
  mv::lib::App app(std::make_shared<mv::lib::Runtime>(), [](const std::string&, const nlohmann::json&) {});
  EXPECT_FALSE(mv::jobs::take_generation_cancelled(app, "k"));
  mv::jobs::mark_generation_cancelled(app, "k");
  mv::jobs::mark_generation_cancelled(app, "k");
  EXPECT_TRUE(mv::jobs::take_generation_cancelled(app, "k"));
  EXPECT_FALSE(mv::jobs::take_generation_cancelled(app, "k"));

  auto& jobs = mv::jobs::generation_jobs(app);
  {
    auto a = mv::jobs::claim_running(app, "/v", "k");
    EXPECT_FALSE(mv::jobs::claim_running_exclusive(app, "/v/", "k"));  // same vault spelt apart
    EXPECT_TRUE(mv::jobs::claim_running_exclusive(app, "/w", "k"));    // another vault
    EXPECT_TRUE(jobs.is_running(mv::jobs::running_job_key("/v", "k")));
  }
  EXPECT_FALSE(jobs.is_running(mv::jobs::running_job_key("/v", "k")));
}

TEST(GenerationText, CleaningTable) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (Case c : {Case{"<THINK>plan</THINK>The report.", "# Thinking\n\nplan\n\nThe report."},
                 Case{"<thinking>  </thinking>\nThe report.\n", "The report."},
                 Case{"<think>a</think>x<think>b</think>y", "# Thinking\n\na\n\nb\n\nxy"},
                 Case{"Intro <think>plan", "Intro <think>plan"},
                 Case{"<think>a</think>x<thinking>b</thinking>y", "# Thinking\n\nb\n\n<think>a</think>xy"},
                 Case{"  plain  ", "plain"}}) {
    EXPECT_EQ(mv::jobs::clean_generated_text(c.in), c.out) << c.in;
  }
  EXPECT_EQ(mv::jobs::restore_job_pseudonyms("[P001] works at [C001]. [P002]", "Jan", "Acme"),
            "Jan works at Acme. [P002]");
  EXPECT_EQ(mv::jobs::restore_job_pseudonyms("[P001] at [C001]", "Jan", std::string()), "Jan at [C001]");
}

TEST(GenerationText, Provenance) {
  EXPECT_EQ(mv::jobs::model_profile_label(std::string("  Fast   notes "), "anthropic", "m2"),
            "Fast notes (anthropic/m2)");
  EXPECT_EQ(mv::jobs::model_profile_label(std::nullopt, "ollama", "m3"), "ollama/m3");
  EXPECT_EQ(mv::jobs::collapse_whitespace("\u00a0 a \t b\u2003"), "a b");

  StoredJob job = sample_job("Mavrel-Cloud", "");
  job.payload.prompt_id = " id \t 7 ";
  job.payload.prompt_variables = nlohmann::json{{"x", 1}};
  EXPECT_EQ(mv::jobs::generation_provenance(job).prompt_hash, "server:id 7");
  job.payload.prompt_variables.reset();
  // SHA-256 of "sys", 0x00, "usr é".
  std::string h = mv::jobs::generation_provenance(job).prompt_hash;
  EXPECT_EQ(h.substr(0, 7), "sha256:");
  EXPECT_EQ(h.size(), 71u);
  EXPECT_EQ(mv::jobs::prompt_sha256_hash("", ""),
            "sha256:6e340b9cffb37a989ca544e6bb780a2c78901d3fb33738768511a30617afa01d");
  job.payload.provider = "groq";
  job.model_profile = "   ";
  EXPECT_EQ(mv::jobs::generation_provenance(job).model_profile, "groq/m1");
  EXPECT_EQ(mv::jobs::generation_provenance(job).module, "core");
}
