/*
 * Reads the first document of a YAML text into a tree of nodes in two passes over libyaml's
 * events. The first pass copies the node events into a vector and stops at a syntax error or at
 * nesting beyond the limit. The second replays them against a stack of open collections, where
 * each finished node moves into its parent and an alias becomes a copy of its anchored node.
 * Limits on depth and on aliases followed keep a short text from growing into a huge tree.
 * Positions are 1-based throughout, and failures come back as text.
 */
#include "core/yaml_node.h"

#include <limits>
#include <map>
#include <set>

#include <yaml.h>

namespace mv::core {

std::string mark_suffix(const Mark& m) {
  if (m.line == 1 && m.column == 1) return {};
  return " at line " + std::to_string(m.line) + " column " + std::to_string(m.column);
}

namespace {

// libyaml counts lines and columns from 0.
Mark to_mark(const yaml_mark_t& m) {
  return Mark{static_cast<std::uint32_t>(m.line + 1), static_cast<std::uint32_t>(m.column + 1)};
}

// The parser and its current event, released on every path.
class Parser {
 public:
  // libyaml keeps a pointer to the input rather than a copy, so the text must outlive the parser.
  // Setting the encoding first turns off its detection from the leading bytes.
  explicit Parser(std::string_view text) {
    yaml_parser_initialize(&parser_);
    yaml_parser_set_encoding(&parser_, YAML_UTF8_ENCODING);
    yaml_parser_set_input_string(&parser_, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  }
  ~Parser() {
    if (has_event_) yaml_event_delete(&event_);
    yaml_parser_delete(&parser_);
  }
  // A copy would release the same libyaml buffers twice.
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  // Advances to the next event; false on a parse error.
  bool next() {
    // The event owns its strings, so it is released before libyaml overwrites it. Any reference
    // taken from event() ends here. After a failed parse the flag stays false and the destructor
    // leaves the event alone.
    if (has_event_) {
      yaml_event_delete(&event_);
      has_event_ = false;
    }
    if (!yaml_parser_parse(&parser_, &event_)) return false;
    has_event_ = true;
    return true;
  }
  const yaml_event_t& event() const { return event_; }

  // The parser's description: problem, position, context and its position.
  std::string error() const {
    std::string out = parser_.problem ? parser_.problem : "unknown YAML error";
    Mark pm = to_mark(parser_.problem_mark);
    // An all-zero mark counts as unset; the byte offset, if there is one, then stands in for it.
    bool has_mark = parser_.problem_mark.line != 0 || parser_.problem_mark.column != 0;
    if (has_mark) {
      out += " at line " + std::to_string(pm.line) + " column " + std::to_string(pm.column);
    } else if (parser_.problem_offset != 0) {
      out += " at position " + std::to_string(parser_.problem_offset);
    }
    if (parser_.context) {
      out += ", ";
      out += parser_.context;
      const auto& cm = parser_.context_mark;
      bool ctx_mark = cm.line != 0 || cm.column != 0;
      if (ctx_mark && (cm.line != parser_.problem_mark.line || cm.column != parser_.problem_mark.column)) {
        Mark c = to_mark(cm);
        out += " at line " + std::to_string(c.line) + " column " + std::to_string(c.column);
      }
    }
    return out;
  }

 private:
  yaml_parser_t parser_{};
  yaml_event_t event_{};
  bool has_event_ = false;
};

// One node event of the document, copied out of libyaml.
struct Event {
  yaml_event_type_t type;
  ScalarStyle style = ScalarStyle::Plain;
  std::string text;
  std::string tag;
  // For an alias this is the name it refers to; for other nodes, the name they define.
  std::string anchor;
  Mark mark;
};

ScalarStyle style_of(yaml_scalar_style_t s) {
  switch (s) {
    case YAML_SINGLE_QUOTED_SCALAR_STYLE:
      return ScalarStyle::SingleQuoted;
    case YAML_DOUBLE_QUOTED_SCALAR_STYLE:
      return ScalarStyle::DoubleQuoted;
    case YAML_LITERAL_SCALAR_STYLE:
      return ScalarStyle::Literal;
    case YAML_FOLDED_SCALAR_STYLE:
      return ScalarStyle::Folded;
    default:
      return ScalarStyle::Plain;
  }
}

std::string str_of(const yaml_char_t* s) { return s ? std::string(reinterpret_cast<const char*>(s)) : std::string(); }

Event copy_event(const yaml_event_t& e) {
  Event out{e.type};
  out.mark = to_mark(e.start_mark);
  switch (e.type) {
    case YAML_SCALAR_EVENT:
      out.style = style_of(e.data.scalar.style);
      // Taken by length, so a NUL character inside the text survives.
      out.text.assign(reinterpret_cast<const char*>(e.data.scalar.value), e.data.scalar.length);
      out.tag = str_of(e.data.scalar.tag);
      out.anchor = str_of(e.data.scalar.anchor);
      break;
    case YAML_SEQUENCE_START_EVENT:
      out.tag = str_of(e.data.sequence_start.tag);
      out.anchor = str_of(e.data.sequence_start.anchor);
      break;
    case YAML_MAPPING_START_EVENT:
      out.tag = str_of(e.data.mapping_start.tag);
      out.anchor = str_of(e.data.mapping_start.anchor);
      break;
    case YAML_ALIAS_EVENT:
      out.anchor = str_of(e.data.alias.anchor);
      break;
    default:
      break;
  }
  // "!" alone only says "not a plain resolution"; the reader treats it as no tag.
  if (out.tag == "!") out.tag.clear();
  return out;
}

// Sticks at the maximum instead of wrapping, so an overflowing count still exceeds the limit it is
// compared with.
std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// Levels of collections in a node: 0 for a scalar, 1 for "[]", 2 for "[[1]]".
std::size_t height_of(const YamlNode& n) {
  if (n.is_scalar()) return 0;
  std::size_t h = 0;
  for (const auto& c : n.children) h = std::max(h, height_of(c));
  return h + 1;
}

struct Anchored {
  YamlNode node;
  std::uint64_t aliases = 0;  // aliases followed while the node was built
  std::size_t height = 0;
};

// A collection still open; its alias count grows as its children finish.
struct Frame {
  YamlNode node;
  std::string anchor;
  std::uint64_t aliases = 0;
};

// Builds the tree from the node events of one document, following aliases.
std::expected<YamlNode, std::string> build_tree(std::vector<Event>& events) {
  // The allowance grows with the document: 10 events permit a total cost of 1000.
  const std::uint64_t jump_limit = static_cast<std::uint64_t>(events.size()) * 100;
  std::uint64_t jumps = 0;
  std::map<std::string, Anchored, std::less<>> anchors;
  std::set<std::string, std::less<>> open_anchors;
  std::vector<Frame> stack;
  std::optional<YamlNode> root;

  // Every completed node passes through here: it is recorded under its anchor, if it has one, then
  // becomes the root or the last child of the innermost open collection. The anchor's copy must be
  // taken before the node is moved away.
  auto finish = [&](YamlNode node, const std::string& anchor, std::uint64_t aliases) {
    if (!anchor.empty()) {
      open_anchors.erase(anchor);
      std::size_t h = height_of(node);
      // A reused anchor name replaces the earlier node, so later aliases get the newest one.
      anchors.insert_or_assign(anchor, Anchored{node, aliases, h});
    }
    if (stack.empty()) {
      root = std::move(node);
    } else {
      // The parent inherits the cost, so an alias to the parent later pays for the aliases inside
      // it too.
      stack.back().aliases = sat_add(stack.back().aliases, aliases);
      stack.back().node.children.push_back(std::move(node));
    }
  };

  for (auto& e : events) {
    switch (e.type) {
      case YAML_SCALAR_EVENT: {
        YamlNode n;
        n.kind = YamlNode::Kind::Scalar;
        n.style = e.style;
        n.text = std::move(e.text);
        n.tag = std::move(e.tag);
        n.mark = e.mark;
        finish(std::move(n), e.anchor, 0);
        break;
      }
      case YAML_SEQUENCE_START_EVENT:
      case YAML_MAPPING_START_EVENT: {
        if (stack.size() >= kYamlDepthLimit) return std::unexpected("recursion limit exceeded" + mark_suffix(e.mark));
        Frame f;
        f.node.kind = e.type == YAML_SEQUENCE_START_EVENT ? YamlNode::Kind::Sequence : YamlNode::Kind::Mapping;
        f.node.tag = std::move(e.tag);
        f.node.mark = e.mark;
        f.anchor = std::move(e.anchor);
        if (!f.anchor.empty()) open_anchors.insert(f.anchor);
        stack.push_back(std::move(f));
        break;
      }
      case YAML_SEQUENCE_END_EVENT:
      case YAML_MAPPING_END_EVENT: {
        Frame f = std::move(stack.back());
        // Popped before finish, which takes the top of the stack as the parent.
        stack.pop_back();
        finish(std::move(f.node), f.anchor, f.aliases);
        break;
      }
      case YAML_ALIAS_EVENT: {
        // An alias inside the collection it names would never end; this is tested before the
        // lookup, since an earlier node may have the same name.
        if (open_anchors.count(e.anchor)) return std::unexpected("recursion limit exceeded" + mark_suffix(e.mark));
        auto it = anchors.find(e.anchor);
        if (it == anchors.end()) return std::unexpected("unknown anchor" + mark_suffix(e.mark));
        // An alias costs 1 plus the aliases followed inside its target. A list of 9 aliases to a
        // scalar costs 10 per use, and a list of 9 of those costs 91. The check comes before the
        // copy, so the expansion is never built.
        std::uint64_t cost = sat_add(1, it->second.aliases);
        jumps = sat_add(jumps, cost);
        if (jumps > jump_limit) return std::unexpected(std::string("repetition limit exceeded"));
        // The copy brings its own levels: with 127 collections open a flat list still fits, with
        // 128 it does not.
        if (stack.size() + it->second.height > kYamlDepthLimit)
          return std::unexpected("recursion limit exceeded" + mark_suffix(e.mark));
        // The copy keeps the position of the anchored node, not the alias's, and defines no anchor
        // itself.
        finish(it->second.node, std::string(), cost);
        break;
      }
      default:
        break;
    }
  }
  if (!root) return std::unexpected(std::string(kEofWhileParsing));
  return std::move(*root);
}

}  // namespace

std::expected<YamlDocument, std::string> parse_yaml_document(std::string_view text) {
  Parser p(text);
  YamlDocument doc;
  if (!p.next()) return std::unexpected(p.error());  // stream start
  if (!p.next()) return std::unexpected(p.error());
  if (p.event().type == YAML_STREAM_END_EVENT) {
    doc.end = to_mark(p.event().start_mark);
    return doc;
  }
  // A document: collect its node events.
  // A collection nested too deep ends the reading at once, before the parser works through
  // the rest of a hostile text.
  std::vector<Event> events;
  std::size_t depth = 0;
  while (true) {
    if (!p.next()) return std::unexpected(p.error());
    const auto& e = p.event();
    if (e.type == YAML_DOCUMENT_END_EVENT) break;
    if (e.type == YAML_STREAM_END_EVENT) break;  // not expected; libyaml always closes documents
    if (e.type == YAML_SEQUENCE_START_EVENT || e.type == YAML_MAPPING_START_EVENT) {
      // Counts only collections written out in the text; levels added by aliases are checked in
      // build_tree.
      if (++depth > kYamlDepthLimit)
        return std::unexpected("recursion limit exceeded" + mark_suffix(to_mark(e.start_mark)));
    } else if (e.type == YAML_SEQUENCE_END_EVENT || e.type == YAML_MAPPING_END_EVENT) {
      --depth;
    }
    events.push_back(copy_event(e));
  }
  auto tree = build_tree(events);
  if (!tree) return std::unexpected(std::move(tree.error()));
  doc.root = std::move(*tree);
  // A parse failure after the first document is not reported as an error: it only marks that
  // something follows, and the end keeps its default.
  if (!p.next()) {
    doc.more_documents = true;
  } else {
    doc.end = to_mark(p.event().start_mark);
    doc.more_documents = p.event().type != YAML_STREAM_END_EVENT;
  }
  return doc;
}

// Errors within the first document take precedence over the complaint about a second one.
std::expected<std::optional<YamlNode>, std::string> parse_yaml_single(std::string_view text) {
  auto doc = parse_yaml_document(text);
  if (!doc) return std::unexpected(std::move(doc.error()));
  if (doc->more_documents) return std::unexpected(std::string(kMoreThanOneDocument));
  return std::move(doc->root);
}

}  // namespace mv::core
