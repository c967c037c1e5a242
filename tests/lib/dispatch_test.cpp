// The command table: exact matching, the two modes, answering exactly once, and a runtime
// that never lets slow calls hold up a quick one.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "lib/command_table.h"
#include "lib/runtime.h"
#include "support/gate.h"

namespace {

using mv::lib::Answer;
using mv::lib::App;
using mv::lib::arg;
using mv::lib::Command;
using mv::lib::CommandTable;
using mv::lib::Mode;
using mv::lib::Payload;
using mv::lib::Reply;
using mv::test::Gate;
using nlohmann::json;
using namespace std::chrono_literals;

// Collects the answers of many calls and lets a test wait for them.
class Answers {
 public:
  // The returned callable holds a pointer to this collector, so the collector must outlive every
  // call that was given a sink. Answers may arrive on several threads at once. Each one stores its
  // value and the id of the delivering thread under a single lock, so index i in got_ and in
  // threads_ belongs to the same call.
  mv::lib::AnswerFn sink() {
    return [this](Answer a) {
      std::lock_guard lock(mu_);
      got_.push_back(std::move(a));
      threads_.push_back(std::this_thread::get_id());
      cv_.notify_all();
    };
  }
  // Returns false when the limit passes with fewer than n answers. More than n also satisfies it,
  // so a test that needs an exact count has to check the size afterwards.
  bool wait_for(std::size_t n, std::chrono::milliseconds limit = 20s) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, limit, [&] { return got_.size() >= n; });
  }
  // Hands out a copy taken under the lock, so a caller can walk or index it while late answers are
  // still being added.
  std::vector<Answer> all() {
    std::lock_guard lock(mu_);
    return got_;
  }
  std::vector<std::thread::id> threads() {
    std::lock_guard lock(mu_);
    return threads_;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<Answer> got_;
  std::vector<std::thread::id> threads_;
};

TEST(CommandTable, ProgramTableHasUniqueWellFormedNames) {
  // program_commands() ends the program on a duplicate name; building it here catches one.
  const CommandTable& t = mv::lib::program_commands();
  std::set<std::string_view> names;
  // The complete list of names expected to run on the main thread. A command that moves to or from
  // that mode has to be moved here as well, or the mode check below fails.
  const std::set<std::string_view> main_thread = {"read_export_file", "write_export_file", "save_consultation_note",
                                                  "read_consultation_note"};
  for (const Command& c : t.commands()) {
    // insert reports false in second for a name already seen, which is how a repeat shows up.
    EXPECT_TRUE(names.insert(c.name).second) << c.name;
    EXPECT_FALSE(c.name.empty());
    for (char ch : c.name) EXPECT_TRUE((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_') << c.name;
    // Comparing two truth values checks both directions: a listed name in another mode fails, and
    // so does an unlisted name in main-thread mode.
    EXPECT_EQ(c.mode == Mode::MainThread, main_thread.count(c.name) == 1) << c.name;
    // Inline commands answer on the delivering thread (the shell's GTK thread): bodies without I/O.
    EXPECT_EQ(c.mode == Mode::Inline, c.name == "system_audio_support") << c.name;
    // Compares addresses, so find has to return the table's own entry and not merely one with an
    // equal name.
    EXPECT_EQ(t.find(c.name), &c);
  }
  // With an empty table the loop above would pass without checking anything; a name that must
  // exist rules that out.
  ASSERT_NE(t.find("read_export_file"), nullptr);
}

TEST(CommandTable, DuplicateNamesAreRefused) {
  auto body = [](const App&) -> Reply { return json(nullptr); };
  // The two entries named a differ in mode, which shows that the name alone decides. The refusal
  // comes back as an error value in place of a table.
  auto t = CommandTable::make({mv::lib::command("a", Mode::Task, body), mv::lib::command("b", Mode::Task, body),
                               mv::lib::command("a", Mode::MainThread, body)});
  ASSERT_FALSE(t.has_value());
  EXPECT_EQ(t.error(), "command a is declared twice");
}

TEST(CommandTable, NamesMatchExactly) {
  App app(std::make_shared<mv::lib::Runtime>(), nullptr);
  // Near misses of one real name: other case, a space at either end, a prefix, an added character,
  // nothing at all and a trailing newline. For each, handle_command returns false and leaves the
  // sink uncalled, so the not-found answer is left to the caller.
  for (const char* name : {"Read_export_file", "READ_EXPORT_FILE", "read_export_file ", " read_export_file",
                           "read_export", "read_export_file_", "", "read_export_file\n"}) {
    bool answered = false;
    EXPECT_FALSE(mv::lib::handle_command(app, name, Payload{}, [&](const Answer&) { answered = true; }))
        << '"' << name << '"';
    EXPECT_FALSE(answered);
  }
  EXPECT_EQ(mv::lib::command_not_found("Read_export_file"), "Command Read_export_file not found");
}

TEST(CommandTable, MainThreadCommandsAnswerOnTheCallingThreadBeforeReturning) {
  App app(std::make_shared<mv::lib::Runtime>(), nullptr);
  auto t = CommandTable::make({mv::lib::command(
      "echo", Mode::MainThread, [](const App&, const std::string& s) -> Reply { return json(s); },
      arg<std::string>("s"))});
  ASSERT_TRUE(t);
  Answers answers;
  ASSERT_TRUE(t->handle(app, "echo", Payload{json{{"s", "x"}}}, answers.sink()));
  // The size is read without waiting, so an answer delivered after handle returned would fail
  // here.
  ASSERT_EQ(answers.all().size(), 1u);  // already answered
  EXPECT_TRUE(answers.all()[0].ok);
  EXPECT_EQ(answers.all()[0].value, json("x"));
  EXPECT_EQ(answers.threads()[0], std::this_thread::get_id());

  // An argument error of a main-thread command is answered at once too.
  ASSERT_TRUE(t->handle(app, "echo", Payload{json::object()}, answers.sink()));
  ASSERT_EQ(answers.all().size(), 2u);
  // The sink keeps adding to the same collector, so this answer is at index 1. handle still
  // returned true: the command was found, and only its arguments were wrong.
  EXPECT_EQ(answers.all()[1].value, json("invalid args `s` for command `echo`: command echo missing required key s"));
}

TEST(CommandTable, InlineCommandsAnswerOnTheCallingThreadWithoutTheRuntime) {
  auto runtime = std::make_shared<mv::lib::Runtime>();
  App app(runtime, nullptr);
  auto t = CommandTable::make({mv::lib::command(
      "echo", Mode::Inline, [](const App&, const std::string& s) -> Reply { return json(s); }, arg<std::string>("s"))});
  ASSERT_TRUE(t);
  Answers answers;
  // Through a main-thread runner too: an inline call never goes through it.
  bool runner_used = false;
  // This runner would do the job if it were given one, so the call gets its answer either way and
  // only the flag tells the two paths apart.
  ASSERT_TRUE(t->handle(app, "echo", Payload{json{{"s", "x"}}}, answers.sink(), [&](const std::function<void()>& job) {
    runner_used = true;
    job();
  }));
  ASSERT_EQ(answers.all().size(), 1u);
  EXPECT_EQ(answers.all()[0].value, json("x"));
  EXPECT_EQ(answers.threads()[0], std::this_thread::get_id());
  EXPECT_FALSE(runner_used);
  EXPECT_EQ(runtime->threads(), 0u);  // no worker was started for it
}

TEST(CommandTable, TaskCommandsRunOffTheCallingThread) {
  App app(std::make_shared<mv::lib::Runtime>(), nullptr);
  auto t = CommandTable::make(
      {mv::lib::command("get_vault_index", Mode::Task, [](const App&) -> Reply { return json(1); })});
  ASSERT_TRUE(t);
  Answers answers;
  ASSERT_TRUE(t->handle(app, "get_vault_index", Payload{}, answers.sink()));
  // The answer comes from another thread, so index 0 may be read only once this wait has
  // succeeded.
  ASSERT_TRUE(answers.wait_for(1));
  EXPECT_NE(answers.threads()[0], std::this_thread::get_id());
  EXPECT_EQ(answers.all()[0].value, json(1));
}

TEST(CommandTable, FiftySlowCallsInFlightDoNotDelayAQuickCall) {
  App app(std::make_shared<mv::lib::Runtime>(), nullptr);
  Gate gate;
  auto t = CommandTable::make({
      mv::lib::command("generate_report", Mode::Task,
                       [&](const App&) -> Reply {
                         // Each slow body stops here until the gate opens, so it keeps its thread
                         // busy for as long as the test wants.
                         gate.wait();
                         return json("slow");
                       }),
      mv::lib::command("get_vault_index", Mode::Task, [](const App&) -> Reply { return json("quick"); }),
  });
  ASSERT_TRUE(t);
  Answers slow;
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(t->handle(app, "generate_report", Payload{}, slow.sink()));
  ASSERT_TRUE(gate.wait_waiting(50));  // all fifty are running at once

  // The quick call is answered while every slow one still holds its thread; a bounded pool
  // would leave it queued behind them until the gate opens.
  Answers quick;
  ASSERT_TRUE(t->handle(app, "get_vault_index", Payload{}, quick.sink()));
  EXPECT_TRUE(quick.wait_for(1));
  // The gate is still closed, so an answer here could not have come from a body that finished.
  EXPECT_TRUE(slow.all().empty());

  // Must come before the wait for the slow answers, since none of those bodies can return until
  // the gate is open.
  gate.open();
  ASSERT_TRUE(slow.wait_for(50));
  for (const Answer& a : slow.all()) EXPECT_EQ(a.value, json("slow"));
}

TEST(CommandTable, BodiesThatThrowAreAnsweredOnceWithAnErrorText) {
  App app(std::make_shared<mv::lib::Runtime>(), nullptr);
  auto t = CommandTable::make({
      mv::lib::command("boom_task", Mode::Task, [](const App&) -> Reply { throw std::runtime_error("disk on fire"); }),
      mv::lib::command("boom_other", Mode::Task, [](const App&) -> Reply { throw 42; }),
      mv::lib::command("boom_main", Mode::MainThread, [](const App&) -> Reply { throw std::logic_error("bad state"); }),
  });
  ASSERT_TRUE(t);
  Answers answers;
  ASSERT_TRUE(t->handle(app, "boom_main", Payload{}, answers.sink()));
  // The main-thread call goes first, so its answer can be counted alone, before the two tasks add
  // theirs at an unknown moment.
  ASSERT_EQ(answers.all().size(), 1u);
  ASSERT_TRUE(t->handle(app, "boom_task", Payload{}, answers.sink()));
  ASSERT_TRUE(t->handle(app, "boom_other", Payload{}, answers.sink()));
  ASSERT_TRUE(answers.wait_for(3));
  std::this_thread::sleep_for(50ms);  // room for a wrong second answer to show up
  auto all = answers.all();
  ASSERT_EQ(all.size(), 3u);
  // The two tasks may finish in either order, so the texts are looked up in a set and not by
  // index.
  std::set<std::string> texts;
  for (const Answer& a : all) {
    EXPECT_FALSE(a.ok);
    // Has to stop the test on failure, because get would throw on a value that is not a string.
    ASSERT_TRUE(a.value.is_string()) << a.value.dump();
    texts.insert(a.value.get<std::string>());
  }
  EXPECT_TRUE(texts.count("command boom_main failed: bad state"));
  EXPECT_TRUE(texts.count("command boom_task failed: disk on fire"));
  EXPECT_TRUE(texts.count("command boom_other failed: unknown exception"));
}

TEST(CommandTable, ACallDroppedByTheMainThreadRunnerIsStillAnswered) {
  App app(std::make_shared<mv::lib::Runtime>(), nullptr);
  auto t = CommandTable::make(
      {mv::lib::command("read_export_file", Mode::MainThread, [](const App&) -> Reply { return json(1); })});
  ASSERT_TRUE(t);
  Answers answers;
  ASSERT_TRUE(t->handle(app, "read_export_file", Payload{}, answers.sink(),
                        [](const std::function<void()>&) { /* dropped */ }));
  // The runner threw the job away, yet one answer is present without any wait. It is an error and
  // not the body's 1, which shows that the body did not run.
  ASSERT_EQ(answers.all().size(), 1u);
  EXPECT_FALSE(answers.all()[0].ok);
  EXPECT_TRUE(answers.all()[0].value.is_string());
}

}  // namespace
