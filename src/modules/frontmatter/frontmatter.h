#pragma once

// Markdown files headed by a YAML front matter: reading into a record and its body, writing a
// record and a body ("---\n", the YAML, "\n---\n\n", the body) through the atomic writer.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "core/error.h"
#include "core/try.h"
#include "modules/frontmatter/atomic_write.h"
#include "modules/frontmatter/file_lock.h"
#include "modules/frontmatter/split.h"

namespace mv::core {
// Record reading and writing in YAML, defined by the record framework (core/record.h) for every
// declared record type. The error is the reader's or writer's message.
template <class T>
std::expected<T, std::string> from_yaml_text(std::string_view yaml);
template <class T>
std::expected<std::string, std::string> to_yaml_text(const T& value);
}  // namespace mv::core

namespace mv::frontmatter {

namespace detail {

// The file as UTF-8 text; every failure is FileReadError with the system's text.
core::Result<std::string> read_source(const std::filesystem::path& path);
std::string display(const std::filesystem::path& path);
// "---\n" + yaml without its trailing LFs + "\n---\n\n" + body.
std::string compose(std::string_view yaml, std::string_view body);

}  // namespace detail

// Reads a file into a record and a copy of its body. Failures: FileReadError (never
// FileNotFound), FrontmatterMissing with the path, FrontmatterInvalidYaml with the path and the
// reader's message.
template <class T>
core::Result<std::pair<T, std::string>> parse_frontmatter(const std::filesystem::path& path) {
  auto text = MV_TRY(detail::read_source(path));
  auto split = split_frontmatter(text);
  if (!split) return core::fail(core::MavrelError::frontmatter_missing(detail::display(path)));
  auto record = core::from_yaml_text<T>(split->frontmatter);
  if (!record) return core::fail(core::MavrelError::frontmatter_invalid_yaml(detail::display(path), record.error()));
  return std::pair<T, std::string>(std::move(*record), std::string(split->body));
}

// Writes a record and a body atomically under the file's lock in `vault`; the folder must exist.
// Failures: SerializationError with the writer's message, or what write_atomic returns.
template <class T>
core::Status write_frontmatter_file(const std::filesystem::path& vault, const std::filesystem::path& path,
                                    const T& record, std::string_view body) {
  auto yaml = core::to_yaml_text<T>(record);
  if (!yaml) return core::fail(core::error_from_yaml(std::move(yaml.error())));
  return write_atomic(vault, path, detail::compose(*yaml, body));
}

}  // namespace mv::frontmatter
