/*
 * Supplies the non-template steps behind reading and writing front matter files: loading the text,
 * naming a path in errors, and joining YAML and body.
 */
#include "modules/frontmatter/frontmatter.h"

#include "core/text.h"
#include "core/vault_path.h"

namespace mv::frontmatter::detail {

core::Result<std::string> read_source(const std::filesystem::path& path) {
  auto text = core::read_text_file(path);
  if (!text && text.error().kind() == core::ErrorKind::FileNotFound) {
    return core::fail(core::MavrelError::file_read(text.error().text()));
  }
  return text;
}

std::string display(const std::filesystem::path& path) { return core::path_display(path); }

std::string compose(std::string_view yaml, std::string_view body) {
  while (!yaml.empty() && yaml.back() == '\n') yaml.remove_suffix(1);
  std::string out;
  // The 10 is the fixed text, 4 bytes before the YAML and 6 after it.
  out.reserve(yaml.size() + body.size() + 10);
  out.append("---\n").append(yaml).append("\n---\n\n").append(body);
  return out;
}

}  // namespace mv::frontmatter::detail
