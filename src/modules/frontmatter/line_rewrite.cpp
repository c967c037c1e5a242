/*
 * Replaces the specialty and episode values in front matter line by line without parsing the YAML,
 * so the other lines keep their order and spelling, and the body is copied as split_frontmatter
 * returns it.
 */
#include "modules/frontmatter/line_rewrite.h"

#include "core/yaml_emit.h"
#include "modules/frontmatter/split.h"

namespace mv::frontmatter {

std::optional<std::string> rewrite_frontmatter_location(std::string_view text,
                                                        std::optional<std::string_view> specialty,
                                                        std::optional<std::string_view> episode) {
  auto split = split_frontmatter(text);
  if (!split) return std::nullopt;
  std::string out = "---\n";
  std::string_view fm = split->frontmatter;
  bool first = true;
  while (!fm.empty()) {
    const std::size_t nl = fm.find('\n');
    std::string_view line = fm.substr(0, nl);
    fm = nl == std::string_view::npos ? std::string_view{} : fm.substr(nl + 1);
    if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    // The LF goes before each line but the first, so "a\nb\n" becomes "a\nb" and the closing
    // delimiter brings its own.
    if (!first) out.push_back('\n');
    first = false;
    // Matches at the line start only, so indented keys stay; a key that is absent is not added.
    if (specialty && line.starts_with("specialty:")) {
      out.append("specialty: ").append(core::yaml_quote_text(*specialty));
    } else if (episode && line.starts_with("episode:")) {
      out.append("episode: ").append(core::yaml_quote_text(*episode));
    } else {
      out.append(line);
    }
  }
  out.append("\n---\n\n").append(split->body);
  return out;
}

std::optional<std::string> rewrite_frontmatter_episode(std::string_view text, std::string_view episode) {
  return rewrite_frontmatter_location(text, std::nullopt, episode);
}

}  // namespace mv::frontmatter
