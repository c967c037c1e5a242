#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct CommandLineAnswer {
  std::optional<int> code;
  std::string printed;
};

CommandLineAnswer answer_for(std::vector<std::string> args) {
  args.insert(args.begin(), "mavrel-vuvod");
  std::vector<char*> argv;
  argv.reserve(args.size());
  for (auto& a : args) argv.push_back(a.data());
  std::FILE* out = std::tmpfile();
  CommandLineAnswer a{mv::shell::answer_command_line(static_cast<int>(argv.size()), argv.data(), out), {}};
  std::fseek(out, 0, SEEK_SET);
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, out)) a.printed.append(buf, n);
  std::fclose(out);
  return a;
}

TEST(CommandLineTest, HelpAndVersionAreAnsweredWithoutTheWindow) {
  for (const auto& args : std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"note.md", "--help"}}) {
    auto a = answer_for(args);
    EXPECT_EQ(a.code, 0) << args.back();
    EXPECT_TRUE(a.printed.starts_with("Usage: mavrel-vuvod [--help | --version]\n")) << a.printed;
    EXPECT_NE(a.printed.find("--version"), std::string::npos);
  }
  auto v = answer_for({"--version"});
  EXPECT_EQ(v.code, 0);
  EXPECT_EQ(v.printed, "Mavrel Vuvod 0.3.11\n");
}

TEST(CommandLineTest, OtherArgumentsOpenTheWindow) {
  for (const auto& args : std::vector<std::vector<std::string>>{{}, {"--automation"}, {"note.md"}, {"--helpme"}}) {
    auto a = answer_for(args);
    EXPECT_FALSE(a.code.has_value()) << (args.empty() ? "" : args[0]);
    EXPECT_EQ(a.printed, "");
  }
}

}  // namespace
