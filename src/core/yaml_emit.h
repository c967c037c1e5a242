#pragma once

// The YAML writer: block style, LF line ends, "[]" and "{}" for empty collections, integers in
// plain decimal, floats in their shortest form with ".0" (".nan", ".inf", "-.inf"), texts plain
// when the plain form reads back as the same text, single-quoted when it would read as null, a
// boolean or a number (or is a 0-led digit run), quoted by the usual YAML rules where the plain
// form cannot carry them, and as literal blocks ("|") when they hold a line break and YAML
// allows one (else double-quoted).

#include <expected>
#include <string>
#include <string_view>

#include "core/value.h"

namespace mv::core {

// The whole value as one YAML document, ending with LF. Fails only for text that is not UTF-8.
std::expected<std::string, std::string> emit_yaml(const Value& v);
// The value in flow style on one line ("[a, b]", "{a: 1}"), without a line end.
std::expected<std::string, std::string> emit_yaml_flow(const Value& v);

// One text as a YAML scalar exactly as the writer writes it as a mapping value: "abc", "''",
// "'12'", "'a: b'", "|-\n  line 1\n  line 2" (a block scalar keeps its indented lines).
std::string yaml_quote_text(std::string_view text);

// ".nan", ".inf", "-.inf", or the shortest decimal form with ".0" for whole numbers.
std::string yaml_float_text(double v);

}  // namespace mv::core
