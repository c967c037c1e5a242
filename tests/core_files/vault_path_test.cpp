/*
 * Checks how the vault folder is chosen, from a given value or from the environment, and which
 * paths and name segments are refused. EnvGuard sets the variables that the default depends on,
 * and since the environment belongs to the whole process, each guard must live until the calls
 * that read it are done. The last tests go through the command layer, which also makes the path
 * absolute, and through the display form of a path.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "core/vault_path.h"
#include "support/command_call.h"

namespace mv::core {
namespace {

// Sets an environment variable for one test and puts the old value back afterwards.
class EnvGuard {
 public:
  // A null value removes the variable, which differs from setting it to an empty string.
  EnvGuard(const char* name, const char* value) : name_(name) {
    // The old value is copied at once, because the pointer from getenv may become invalid when
    // setenv or unsetenv changes the variable.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  // An empty old_ means the variable did not exist before, so it is removed again rather than left
  // set to "".
  ~EnvGuard() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the guard; the string literals used here
  // do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(VaultRoot, AbsentNullAndEmptyGiveTheDefaultVault) {
  EnvGuard data("XDG_DATA_HOME", "/srv/data");
  // An empty string counts as no value at all and is not taken as a relative path.
  for (const auto& v : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
    auto r = resolve_vault_root(v);
    ASSERT_TRUE(r) << describe_error(r.error());
    EXPECT_EQ(r->native(), "/srv/data/com.torvexa.mavrel-vault/reports");
  }
}

TEST(VaultRoot, DataFolderFallsBackToHomeThenFails) {
  {
    EnvGuard data("XDG_DATA_HOME", nullptr);
    // With XDG_DATA_HOME unset, the default is built from HOME plus .local/share.
    EnvGuard home("HOME", "/home/u");
    EXPECT_EQ(resolve_vault_root(std::nullopt)->native(), "/home/u/.local/share/com.torvexa.mavrel-vault/reports");
  }
  {
    EnvGuard data("XDG_DATA_HOME", "relative/data");  // relative values are invalid and ignored
    EnvGuard home("HOME", "/home/u");
    EXPECT_EQ(app_data_dir()->native(), "/home/u/.local/share/com.torvexa.mavrel-vault");
  }
  {
    // An empty XDG_DATA_HOME counts as unset, and with HOME gone too there is nothing to build a
    // default from, so the call returns an error instead of a guessed folder.
    EnvGuard data("XDG_DATA_HOME", "");
    EnvGuard home("HOME", nullptr);
    auto r = resolve_vault_root(std::nullopt);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), ErrorKind::AppDataError);
    EXPECT_EQ(describe_error(r.error()), "Failed to get app data directory: unknown path");
  }
}

TEST(VaultRoot, GivenValuesComeBackUnchangedOrAreRefused) {
  struct Case {
    std::string value;
    bool accepted;
  };
  // Only a component that is exactly ".." is refused, with both slash and backslash as separators.
  // So "b..c", "..." and "..hidden" pass, while "/a\..\b" does not.
  const Case cases[] = {
      {" ", true},         {"relative/vault", true}, {"/Abs//Path/./Mixed\\Case/", true},
      {"/a/b..c/d", true}, {"/a/.../d", true},       {"..hidden/x", true},
      {"/a/../b", false},  {"/a\\..\\b", false},     {"/a/..\\b", false},
      {"../vault", false}, {"..\\vault", false},     {"vault/..", false},
      {"..", false},
  };
  for (const auto& c : cases) {
    auto r = resolve_vault_root(c.value);
    if (c.accepted) {
      ASSERT_TRUE(r) << c.value;
      // Accepted values are not normalised: doubled slashes, "." components and a trailing slash
      // come back byte for byte.
      EXPECT_EQ(r->native(), c.value);
    } else {
      ASSERT_FALSE(r) << c.value;
      EXPECT_EQ(r.error().kind(), ErrorKind::ValidationError);
      EXPECT_EQ(r.error().text(), "Vuvod path must not contain '..' components");
    }
  }
  // The explicit length of 8 keeps the NUL and the x after it in the string; without it the string
  // would end at "/vault".
  auto nul = resolve_vault_root(std::string("/vault\0x", 8));
  ASSERT_FALSE(nul);
  EXPECT_EQ(nul.error().kind(), ErrorKind::ValidationError);
}

TEST(PathSegment, Table) {
  struct Case {
    std::string value;
    const char* error;  // nullptr: accepted
  };
  // A segment is held to a stricter rule than a root: ".." is refused anywhere in it, so "a..b"
  // and "..." fail here, though "b..c" and "..." are allowed as parts of a vault path. A lone ".",
  // either separator and a NUL are refused as well.
  const Case cases[] = {
      {"", "Patient name cannot be empty"},
      {" ", nullptr},
      {"Jan de Vries (1980-01-01)", nullptr},
      {"a:b", nullptr},
      {".hidden", nullptr},
      {"...", "Patient name contains invalid path characters"},
      {"a..b", "Patient name contains invalid path characters"},
      {"..", "Patient name contains invalid path characters"},
      {".", "Patient name contains invalid path characters"},
      {"a/b", "Patient name contains invalid path characters"},
      {"a\\b", "Patient name contains invalid path characters"},
      {std::string("a\0b", 3), "Patient name contains invalid path characters"},
  };
  for (const auto& c : cases) {
    auto r = validate_path_segment(c.value, "Patient name");
    if (c.error == nullptr) {
      EXPECT_TRUE(r) << c.value;
    } else {
      // Stops the test on an unexpected success, because error() may only be read from a failed
      // result.
      ASSERT_FALSE(r) << c.value;
      EXPECT_EQ(r.error().kind(), ErrorKind::ValidationError);
      EXPECT_EQ(r.error().text(), c.error);
    }
  }
}

TEST(VaultRoot, ResolveVaultPathAnswersTheAbsoluteFolderWithoutMakingIt) {
  EnvGuard data("XDG_DATA_HOME", "/srv/data-none");
  // Relative vaults are resolved against the working directory, so the expected value has to be
  // taken at run time.
  const std::string cwd = std::filesystem::current_path().string();
  struct Case {
    nlohmann::json args;
    std::string folder;
  };
  // Unlike resolve_vault_root, the command tidies the path: it drops a trailing slash and "."
  // components.
  const Case cases[] = {
      {nlohmann::json::object(), "/srv/data-none/com.torvexa.mavrel-vault/reports"},
      {{{"vaultPath", nullptr}}, "/srv/data-none/com.torvexa.mavrel-vault/reports"},
      {{{"vaultPath", ""}}, "/srv/data-none/com.torvexa.mavrel-vault/reports"},
      {{{"vaultPath", "/home/u/Vault/"}}, "/home/u/Vault"},
      {{{"vaultPath", "/home/u/./Vault"}}, "/home/u/Vault"},
      {{{"vaultPath", "rel/vault"}}, cwd + "/rel/vault"},
  };
  for (const auto& c : cases) {
    auto r = test::call("resolve_vault_path", c.args);
    ASSERT_TRUE(r.ok) << c.args << " " << r.value;
    EXPECT_EQ(r.value, c.folder) << c.args;
  }
  // Asking for the path must not create the folder. The data folder has a name of its own here,
  // and the check needs it to be absent beforehand.
  EXPECT_FALSE(std::filesystem::exists("/srv/data-none"));
  auto refused = test::call("resolve_vault_path", {{"vaultPath", "/a/../b"}});
  EXPECT_EQ(refused.type(), "ValidationError");
  EXPECT_EQ(refused.message(), "Vuvod path must not contain '..' components");
}

// Linux file names can hold any bytes except slash and NUL, so a path need not be valid UTF-8.
// Each invalid byte here becomes one U+FFFD, which means the displayed text cannot be used to open
// the file again.
TEST(PathDisplay, InvalidBytesBecomeReplacementCharacters) {
  EXPECT_EQ(path_display("/v/caf\xc3\xa9.md"), "/v/caf\xc3\xa9.md");
  EXPECT_EQ(path_display("/v/\xff\xfe.md"), "/v/\xef\xbf\xbd\xef\xbf\xbd.md");
}

}  // namespace
}  // namespace mv::core
