#pragma once

// The temporary files the program's own writers leave behind when a write is killed, told apart
// from the user's files so that no listing shows them, and removed once no write owns them.

#include <filesystem>
#include <string>
#include <string_view>

namespace mv::frontmatter {

// A name of the writers' temporary forms: "<file>.md.tmp" or "<file>.json.tmp" beside the file
// being replaced (the atomic writer; every file it replaces ends in ".md" or ".json"), and the
// hidden forms ".<name>.<pid>-<random>.tmp" and ".<name>.upload-<pid>.tmp" of new reports,
// uploads and writes whose lock cannot hold other copies off.
bool is_write_leftover_name(std::string_view name);

// A fresh hidden temporary name for a new file `name` written by this process:
// ".<name>.<pid>-<12 random hex digits>.tmp".
std::string hidden_temp_name(std::string_view name);

// Removes `folder`/`name` when it is a leftover that no running write owns: the atomic writer's
// form under its target's lock (a writer holds that lock from creating the file until it is
// renamed or removed), a hidden form when the process named in it is gone. A link is removed,
// never followed; anything other than a file or a link stays. Returns whether it was removed.
// `vault` is the vault root whose lock the writers take.
bool remove_stale_write_leftover(const std::filesystem::path& vault, const std::filesystem::path& folder,
                                 std::string_view name);

}  // namespace mv::frontmatter
