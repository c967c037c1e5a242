#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mv::frontmatter {

// Replaces, as text, every front-matter line that starts in its first column with
// "specialty:" (when a specialty is given) or "episode:" (when an episode is given) by the key
// and the new value as a YAML text scalar; every other line stays. The result has LF line ends
// up to the empty line after the closing line, then the body unchanged. None when the text has
// no front matter.
std::optional<std::string> rewrite_frontmatter_location(std::string_view text,
                                                        std::optional<std::string_view> specialty,
                                                        std::optional<std::string_view> episode);

// The same with a new episode only.
std::optional<std::string> rewrite_frontmatter_episode(std::string_view text, std::string_view episode);

}  // namespace mv::frontmatter
