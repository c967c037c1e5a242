#pragma once

// Markdown files headed by a YAML front matter: reading into a record and its body, writing a
// record and a body ("---\n", the YAML, "\n---\n\n", the body) through the atomic writer.

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/error.h"
#include "core/try.h"
#include "modules/frontmatter/atomic_write.h"
#include "modules/frontmatter/file_lock.h"
#include "modules/frontmatter/split.h"
#include "modules/frontmatter/unread_values.h"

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

// Reads a file into a record and its body. Failures: FileReadError (never FileNotFound),
// FrontmatterMissing with the path, FrontmatterInvalidYaml with the path and the reader's
// message. With `unread_keys`, the values of those top-level keys are left out before the YAML
// is read where that cannot change anything else the record reads (see without_values): the
// record then holds an empty text for each, and the caller must not use them.
template <class T>
core::Result<std::pair<T, std::string>> parse_frontmatter(const std::filesystem::path& path,
                                                          std::span<const std::string_view> unread_keys = {}) {
  auto text = MV_TRY(detail::read_source(path));
  auto split = split_frontmatter(text);
  if (!split) return core::fail(core::MavrelError::frontmatter_missing(detail::display(path)));
  const auto shorter = without_values(split->frontmatter, unread_keys);
  auto record = core::from_yaml_text<T>(shorter ? std::string_view(*shorter) : split->frontmatter);
  if (!record) return core::fail(core::MavrelError::frontmatter_invalid_yaml(detail::display(path), record.error()));
  // The body runs to the end of the text: the text itself becomes the body, moved down in place
  // instead of copied into a new string.
  text.erase(0, static_cast<std::size_t>(split->body.data() - text.data()));
  return std::pair<T, std::string>(std::move(*record), std::move(text));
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
