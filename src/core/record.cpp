/*
 * Reads and writes C++ objects through a declared list of fields, from YAML nodes and from JSON
 * nodes, and writes them back as generic values. The text entry points parse a document and hand
 * its root to a reader callback; a record then matches keys to fields by an index, each field
 * calls the codec of its member type, and a nested record comes back into the same code. Objects
 * travel as void pointers, so this code is compiled once and the typed access stays in the field
 * objects. YAML reading shares a context holding the key path and the enclosing mapping, while
 * JSON messages take their position from the nodes. A record must be fully declared before use,
 * since reading and writing only look at its field list, index and catch-all position.
 */
#include "core/record.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "core/json_util.h"

namespace mv::core {

// Cuts the current path back to the mapping's own length, so steps added below it do not show.
// With the path "companies[0].name" and map_path 12 the prefix is "companies[0]: "; at the top
// level map_path is 0 and there is no prefix.
std::unexpected<std::string> YamlCtx::at_map(std::string_view problem) const {
  std::string out;
  if (map_path > 0) out = path.path.substr(0, map_path) + ": ";
  out += problem;
  out += mark_suffix(map_mark);
  return std::unexpected(std::move(out));
}

namespace detail {

// The wording follows the number of texts: for a and b it ends "expected `a` or `b`", for three or
// more "expected one of `a`, `b`, `c`". `texts` must hold `count` entries and is not touched when
// the count is 0.
std::string unknown_variant(std::string_view found, const std::string_view* texts, std::size_t count) {
  std::string out = "unknown variant `" + std::string(found) + "`, ";
  if (count == 0) return out + "there are no variants";
  if (count == 1) return out + "expected `" + std::string(texts[0]) + "`";
  if (count == 2) return out + "expected `" + std::string(texts[0]) + "` or `" + std::string(texts[1]) + "`";
  out += "expected one of ";
  for (std::size_t i = 0; i < count; ++i) {
    if (i) out += ", ";
    out += "`" + std::string(texts[i]) + "`";
  }
  return out;
}

// Only a plain scalar can be null: a quoted "null" stays a text. Without a tag an empty text
// counts too; with the null tag the text itself must be a null form, and any other tag rules null
// out.
bool yaml_is_null(const YamlNode& n) {
  if (!n.is_scalar() || n.style != ScalarStyle::Plain) return false;
  if (n.tag.empty()) return n.text.empty() || is_null_form(n.text);
  if (n.tag == kTagNull) return is_null_form(n.text);
  return false;
}

// Covers the null-tagged case that yaml_is_null answers with false. The optional codec asks this
// first, as otherwise such a scalar would go on to the inner type's codec and be read or refused
// there.
std::optional<std::string> yaml_bad_null_tag(const YamlNode& n) {
  if (!n.is_scalar() || n.style != ScalarStyle::Plain || n.tag != kTagNull || is_null_form(n.text)) return std::nullopt;
  return "invalid value: " + describe_value(Value(n.text)) + ", expected null";
}

// ---- Records ---------------------------------------------------------------------------------

void RecordBase::add(std::shared_ptr<FieldBase> f) {
  // The size before the push is the new field's position. Since emplace keeps an existing entry, a
  // key that is already indexed goes on naming the earlier field.
  index_.emplace(f->key, fields_.size());
  // Copied before `f` is moved away in the next step. `fields_` holds the field as const, so this
  // pointer is what lets the modifiers still change it.
  last_ = f;
  fields_.push_back(std::move(f));
}

// Valid only once a field has been added; before that the pointer is null.
FieldBase& RecordBase::last() { return *last_; }

// Gives the last field a second index entry with the same position, so both keys share one `seen`
// flag and giving both is a duplicate. Needs a field declared before it.
void RecordBase::add_alias(std::string_view key) { index_.emplace(std::string(key), fields_.size() - 1); }

// Remembers how many fields stand before the catch-all: declared after four fields, its entries
// are written once positions 0 to 3 are out.
void RecordBase::set_extra(std::shared_ptr<const ExtraBase> e) {
  extra_ = std::move(e);
  extra_pos_ = fields_.size();
}

// The index compares string views directly, so a lookup builds no temporary string. The record
// keeps ownership of the field returned.
const FieldBase* RecordBase::find(std::string_view key) const {
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : fields_[it->second].get();
}

// For input read by position: with `first` elements given, the fields from that index on received
// nothing, which is acceptable only if none of them is required.
bool RecordBase::has_required_from(std::size_t first) const {
  for (std::size_t i = first; i < fields_.size(); ++i)
    if (fields_[i]->required) return true;
  return false;
}

// `f` must come from `find`, as the result of the lookup is used without a check. The field's own
// key is looked up, so a field found by an alias gives the same position.
std::size_t RecordBase::position(const FieldBase* f) const {
  auto it = index_.find(f->key);
  return it->second;
}

// A sequence carries no keys, so it cannot feed a catch-all; a record with one refuses that form.
// An empty plain scalar takes the mapping path and so still meets the check for required fields.
ReadStatus RecordBase::read_yaml(void* obj, const YamlNode& n, YamlCtx& c) const {
  if (n.is_mapping() || n.is_empty_plain()) return read_yaml_mapping(obj, n, c);
  if (n.is_sequence() && !extra_ && yaml_sequence_form_) return read_yaml_sequence(obj, n, c);
  return c.at(n, "invalid type: " + describe_node(n) + ", expected struct " + name_);
}

ReadStatus RecordBase::read_yaml_mapping(void* obj, const YamlNode& n, YamlCtx& c) const {
  // The mapping's own problems carry its path and position.
  Mark saved_mark = c.map_mark;
  std::size_t saved_path = c.map_path;
  c.map_mark = n.mark;
  // A length is enough in place of a copy, because steps below this mapping only extend the path
  // and its first part stays the same.
  c.map_path = c.path.path.size();
  // Puts the outer mapping's mark and path length back on every return, early errors included.
  // Without it a parent would report its missing field at the position of the nested record read
  // last. A returned message is built before the destructor runs, so it still uses this mapping's
  // values.
  struct Restore {
    YamlCtx& c;
    Mark m;
    std::size_t p;
    ~Restore() {
      c.map_mark = m;
      c.map_path = p;
    }
  } restore{c, saved_mark, saved_path};

  // One flag per field, not per key, which is how an alias and the main key are caught as a
  // duplicate.
  std::vector<char> seen(fields_.size(), 0);
  // Unknown entries wait here, so the object's catch-all is not touched until all entries are read
  // and the required fields are accounted for.
  std::vector<std::pair<std::string, Value>> pending;
  for (std::size_t i = 0; i < n.entry_count(); ++i) {
    const YamlNode& key = n.key(i);
    if (!key.is_scalar()) return c.at(key, "invalid type: " + describe_node(key) + ", expected field identifier");
    const YamlNode& value = n.value(i);
    if (const FieldBase* f = find(key.text)) {
      std::size_t pos = position(f);
      if (seen[pos]) return c.at_map("duplicate field `" + f->key + "`");
      seen[pos] = 1;
      // The flag is already set, so a null satisfies even a required field, and a second entry for
      // the field is still refused. The member keeps the value it had.
      if (f->yaml_null_absent && yaml_is_null(value)) continue;
      PathStep step(c.path, key.text);
      auto st = f->read_yaml(obj, value, c);
      if (!st) return st;
    } else if (extra_) {
      // Reached only when the record has a catch-all; otherwise an unknown key is passed over and
      // its value is not converted.
      PathStep step(c.path, key.text);
      auto v = value_from_node(value, c.path);
      if (!v) return std::unexpected(std::move(v.error()));
      pending.emplace_back(key.text, std::move(*v));
    }
  }
  // Goes by the flags and not by the values, in declaration order: with several fields missing,
  // the one declared first is reported.
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i]->required && !seen[i]) return c.at_map("missing field `" + fields_[i]->key + "`");
  if (extra_) {
    // An extra offers one of two maps and answers null for the other. Old entries are cleared, and
    // when an unknown key is repeated in the input the last one wins.
    if (auto* m = extra_->yaml_map(obj)) {
      m->clear();
      for (auto& [k, v] : pending) {
        // Looks for repeated keys inside the value, as the entry's own key is handled by
        // insert_or_assign. The JSON branch below makes no such check.
        if (auto d = find_duplicate_entry(v)) return c.at_map(*d);
        m->insert_or_assign(k, std::move(v));
      }
    } else if (auto* jm = extra_->json_map(obj)) {
      jm->clear();
      for (auto& [k, v] : pending) jm->insert_or_assign(k, value_to_json(v));
    }
  }
  return {};
}

// Elements go to fields in declaration order and keys play no part. With three fields and two
// elements, the third keeps its initial value, or the length is refused if that field is required.
// The elements that have a field are read first, so an error in one of them is reported before a
// wrong length.
ReadStatus RecordBase::read_yaml_sequence(void* obj, const YamlNode& n, YamlCtx& c) const {
  std::size_t count = std::min(n.children.size(), fields_.size());
  for (std::size_t i = 0; i < count; ++i) {
    PathStep step(c.path, i);
    auto st = fields_[i]->read_yaml(obj, n.children[i], c);
    if (!st) return st;
  }
  if (n.children.size() < fields_.size() && has_required_from(n.children.size()))
    return c.at(n, "invalid length " + std::to_string(n.children.size()) + ", expected struct " + name_ + " with " +
                       std::to_string(fields_.size()) + " elements");
  if (n.children.size() > fields_.size())
    return c.at(n, "invalid length " + std::to_string(n.children.size()) + ", expected sequence of " +
                       std::to_string(fields_.size()) + " elements");
  return {};
}

ReadStatus RecordBase::read_json(void* obj, const JsonNode& n) const {
  if (n.is_object()) return read_json_object(obj, n);
  // Must come before the array case: a lenient record takes anything but an object as success with
  // the object left as it was, and so is not read by position.
  if (json_lenient_) return {};
  if (n.is_array() && !extra_ && json_array_form_) return read_json_array(obj, n);
  return std::unexpected(json_node_invalid_type(n, "struct " + name_));
}

ReadStatus RecordBase::read_json_object(void* obj, const JsonNode& n) const {
  std::vector<char> seen(fields_.size(), 0);
  // Views and pointers into `n` instead of copies; the node tree must outlive this call, as it
  // does for both entry points.
  std::vector<std::pair<std::string_view, const JsonNode*>> pending;
  for (std::size_t i = 0; i < n.children.size(); ++i) {
    const std::string& key = n.keys[i];
    if (const FieldBase* f = find(key)) {
      std::size_t pos = position(f);
      // The position is that of the repeated key. A node tree without key marks, such as one
      // without a source text, gives a zero mark instead.
      if (seen[pos])
        return std::unexpected("duplicate field `" + f->key + "`" +
                               json_position(n.key_marks.empty() ? Mark{0, 0} : n.key_marks[i]));
      seen[pos] = 1;
      auto st = f->read_json(obj, n.children[i]);
      // A failed read may leave a member half filled, for instance a list with the items before
      // the bad one, so it is set back. The field still counts as seen, so a bad value in a
      // required field is not reported as missing.
      if (!st && json_lenient_)
        f->reset(obj);
      else if (!st)
        return st;
    } else if (extra_) {
      pending.emplace_back(key, &n.children[i]);
    }
  }
  // Applies to lenient records as well: a bad value is forgiven, an absent required key is not.
  // The position is the object's end, where it became certain that the key would not come.
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i]->required && !seen[i])
      return std::unexpected("missing field `" + fields_[i]->key + "`" + json_position(n.end));
  if (extra_) {
    if (auto* m = extra_->yaml_map(obj)) {
      m->clear();
      for (auto [k, node] : pending) {
        Value v = value_from_json_node(*node);
        if (auto d = find_duplicate_entry(v)) return std::unexpected(std::move(*d) + json_position(n.end));
        m->insert_or_assign(std::string(k), std::move(v));
      }
    } else if (auto* jm = extra_->json_map(obj)) {
      jm->clear();
      for (auto [k, node] : pending) jm->insert_or_assign(std::string(k), json_from_node(*node));
    }
  }
  return {};
}

// The JSON form of reading by position. Element errors are passed on unchanged, since the codecs
// have already put their positions in; only the length errors get one here.
ReadStatus RecordBase::read_json_array(void* obj, const JsonNode& n) const {
  std::size_t count = std::min(n.children.size(), fields_.size());
  for (std::size_t i = 0; i < count; ++i) {
    auto st = fields_[i]->read_json(obj, n.children[i]);
    if (!st) return st;
  }
  if (n.children.size() < fields_.size() && has_required_from(n.children.size()))
    return std::unexpected("invalid length " + std::to_string(n.children.size()) + ", expected struct " + name_ +
                           " with " + std::to_string(fields_.size()) + " elements" + json_position(n.end));
  if (n.children.size() > fields_.size()) {
    // A text reader stops at the first extra element; a parsed value tells the length.
    if (n.end.line != 0) return std::unexpected("trailing characters" + json_position(n.children[fields_.size()].mark));
    return std::unexpected("invalid length " + std::to_string(n.children.size()) +
                           ", expected fewer elements in array");
  }
  return {};
}

// A field that answers none is left out, key included, while a field that answers a null value is
// written as null. The entries are in declaration order, with the catch-all at its declared place.
Value RecordBase::write(const void* obj, WriteFor to) const {
  Value::Mapping out;
  out.reserve(fields_.size() + 4);
  auto write_extra = [&] {
    // Also needed for records without a catch-all: their `extra_pos_` is 0, so the loop calls this
    // at the first field.
    if (!extra_) return;
    if (const auto* m = extra_->yaml_map(obj)) {
      for (const auto& [k, v] : *m) out.emplace_back(Value(k), v);
    } else if (const auto* jm = extra_->json_map(obj)) {
      for (const auto& [k, v] : *jm) out.emplace_back(Value(k), value_from_json(v));
    }
  };
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (extra_pos_ == i) write_extra();
    if (auto v = fields_[i]->write(obj, absent_, to)) out.emplace_back(Value(fields_[i]->key), std::move(*v));
  }
  // The loop stops before this position, so a catch-all declared after the last field is written
  // here.
  if (extra_pos_ == fields_.size()) write_extra();
  return Value(std::move(out));
}

// Follows `write` step by step, so both give the same keys in the same order, but the object is
// left with emptied-out texts and should be written only once.
Value RecordBase::take(void* obj, WriteFor to) const {
  Value::Mapping out;
  out.reserve(fields_.size() + 4);
  auto take_extra = [&] {
    if (!extra_) return;
    if (auto* m = extra_->yaml_map(obj)) {
      // Map keys are const and are copied; only the values can be moved out.
      for (auto& [k, v] : *m) out.emplace_back(Value(k), std::move(v));
    } else if (const auto* jm = extra_->json_map(static_cast<const void*>(obj))) {
      // JSON entries have to be converted to generic values, so nothing is moved and the const
      // overload is enough.
      for (const auto& [k, v] : *jm) out.emplace_back(Value(k), value_from_json(v));
    }
  };
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (extra_pos_ == i) take_extra();
    if (auto v = fields_[i]->take(obj, absent_, to)) out.emplace_back(Value(fields_[i]->key), std::move(*v));
  }
  if (extra_pos_ == fields_.size()) take_extra();
  return Value(std::move(out));
}

// The record's rule for absent values is passed along because it decides whether an optional field
// is described as nullable or omittable. The catch-all is not in this list. Describing a field can
// add further records to the catalogue.
std::vector<FieldDescription> RecordBase::describe_fields(TypeCatalog& catalog) const {
  std::vector<FieldDescription> out;
  out.reserve(fields_.size());
  for (const auto& f : fields_) out.push_back(f->describe(catalog, absent_));
  return out;
}

// ---- Documents -------------------------------------------------------------------------------

ReadStatus read_yaml_text(std::string_view yaml, bool empty_as_mapping, void* obj, YamlReader reader) {
  auto doc = parse_yaml_document(yaml);
  if (!doc) return std::unexpected(std::move(doc.error()));
  YamlCtx c;
  // A text without a document has no root node. It is either an error or stands for a mapping
  // without entries, placed at the end of the text so that a missing field has a position to
  // report.
  if (!doc->root) {
    if (!empty_as_mapping) return std::unexpected(std::string(kEofWhileParsing));
    YamlNode empty;
    empty.kind = YamlNode::Kind::Mapping;
    empty.mark = doc->end;
    auto st = reader(obj, empty, c);
    if (!st) return st;
  } else {
    auto st = reader(obj, *doc->root, c);
    if (!st) return st;
  }
  // Checked last, so a problem within the first document is reported before the presence of a
  // second one. `obj` is already filled by then and must be dropped on failure, as from_yaml_text
  // does.
  if (doc->more_documents) return std::unexpected(std::string(kMoreThanOneDocument));
  return {};
}

// The node tree lives until the reader returns, which the pointers gathered while reading an
// object rely on.
ReadStatus read_json_text(std::string_view json, std::size_t depth_limit, void* obj,
                          ReadStatus (*reader)(void*, const JsonNode&)) {
  auto node = parse_json_node(json, depth_limit);
  if (!node) return std::unexpected(std::move(node.error()));
  return reader(obj, *node);
}

}  // namespace detail

// A type is recognised by the address of its specification or texts, not by its name. The first
// claim gives true with `is_new` set, a repeat by the same owner gives true without it, so the
// type is described once and a record that contains itself comes to an end. Records, enums and
// declared shapes share these names, and a name stays with its first owner.
bool TypeCatalog::claim(const std::string& name, const void* owner, bool& is_new) {
  auto [it, inserted] = owners_.emplace(name, owner);
  is_new = inserted;
  if (!inserted && it->second != owner) {
    errors_.push_back("two different types are named " + name);
    return false;
  }
  return true;
}

// ---- Scalar codecs -------------------------------------------------------------------------

namespace {

std::string invalid_type(const YamlNode& n, std::string_view expected) {
  return "invalid type: " + describe_node(n) + ", expected " + std::string(expected);
}

std::string json_invalid(const JsonNode& n, std::string_view expected) { return json_node_invalid_type(n, expected); }

// A typed JSON read of a scalar node, its message at the node's position.
template <class U, class F>
ReadStatus json_scalar(U& out, const JsonNode& n, std::string_view expected, F convert) {
  if (n.kind != JsonNode::Kind::Scalar) return std::unexpected(json_invalid(n, expected));
  auto r = convert(n.scalar);
  // The converters see only a bare JSON value and know no position, so it is added here. `out` is
  // assigned only on success.
  if (!r) return std::unexpected(std::move(r.error()) + json_position(n.mark));
  out = *r;
  return {};
}

// A scalar typed as a general value reads it, for the number and boolean fields: standard
// tags type it (or fail), plain scalars are resolved, other scalars are texts. An integer
// beyond 64 bits is refused for the field's kind (`expected`).
std::expected<Value, std::string> typed_scalar(const YamlNode& n, YamlCtx& c, std::string_view expected) {
  if (!n.is_scalar()) return Value();  // callers handle collections before
  // Standard tags go through the general reader, so a quoted scalar tagged as an integer is typed
  // by its tag and not taken as text.
  if (n.tag == kTagBool || n.tag == kTagInt || n.tag == kTagFloat || n.tag == kTagNull) {
    ReadPath p = c.path;
    return value_from_node(n, p);
  }
  if (n.style == ScalarStyle::Plain && (n.tag.empty() || n.has_local_tag())) {
    auto v = resolve_plain_scalar(n.text);
    if (!v) {
      // Rewords the general reader's message for the field: its ending ", expected any value" is
      // cut off and replaced by what this field expects.
      std::string msg = std::move(v.error());
      constexpr std::string_view any = ", expected any value";
      if (msg.ends_with(any)) msg.resize(msg.size() - any.size());
      bool numeric = expected != "a boolean";
      // For a number field the type was right and only the size is wrong, so "invalid type: X"
      // becomes "invalid value: X"; 14 is the length of the part replaced. A boolean field keeps
      // "invalid type".
      if (numeric && msg.starts_with("invalid type: ")) msg = "invalid value: " + msg.substr(14);
      return std::unexpected(c.path.at(n.mark, msg + ", expected " + std::string(expected)));
    }
    return v;
  }
  // Quoted and block scalars end here as texts, which is why a quoted "5" is refused by the number
  // fields.
  return Value(n.text);
}

// Reads at full 64-bit width and then checks the range of U, so nothing is cut off silently:
// 4294967295 fits a u32, while 4294967296 is an invalid value.
template <class U>
ReadStatus read_unsigned(U& out, const YamlNode& n, YamlCtx& c, std::string_view name) {
  if (!n.is_scalar()) return c.at(n, invalid_type(n, name));
  auto v = typed_scalar(n, c, name);
  if (!v) return std::unexpected(std::move(v.error()));
  if (v->kind() == Value::Kind::UInt) {
    if (v->as_uint() > std::numeric_limits<U>::max())
      return c.at(n, "invalid value: " + describe_value(*v) + ", expected " + std::string(name));
    out = static_cast<U>(v->as_uint());
    return {};
  }
  // A signed integer is the right type with a wrong value, hence the different wording from the
  // booleans, floats and texts refused below.
  if (v->kind() == Value::Kind::Int)
    return c.at(n, "invalid value: " + describe_value(*v) + ", expected " + std::string(name));
  return c.at(n, "invalid type: " + describe_value(*v) + ", expected " + std::string(name));
}

}  // namespace

// Takes the text of any scalar whatever its style or tag: a plain 5, true or null reads as "5",
// "true" or "null". JSON is stricter and accepts only strings.
ReadStatus Codec<std::string>::read(std::string& out, const YamlNode& n, YamlCtx& c) {
  if (!n.is_scalar()) return c.at(n, invalid_type(n, "a string"));
  out = n.text;
  return {};
}
ReadStatus Codec<std::string>::read(std::string& out, const JsonNode& n) {
  if (n.kind != JsonNode::Kind::Scalar || !n.scalar.is_string()) return std::unexpected(json_invalid(n, "a string"));
  out = n.scalar.get_ref<const std::string&>();
  return {};
}
Value Codec<std::string>::write(const std::string& v) { return Value(v); }

ReadStatus Codec<bool>::read(bool& out, const YamlNode& n, YamlCtx& c) {
  if (!n.is_scalar()) return c.at(n, invalid_type(n, "a boolean"));
  auto v = typed_scalar(n, c, "a boolean");
  if (!v) return std::unexpected(std::move(v.error()));
  if (!v->is_bool()) return c.at(n, "invalid type: " + describe_value(*v) + ", expected a boolean");
  out = v->as_bool();
  return {};
}
ReadStatus Codec<bool>::read(bool& out, const JsonNode& n) {
  return json_scalar(out, n, "a boolean", [](const nlohmann::json& j) { return json_to_bool(j); });
}
Value Codec<bool>::write(const bool& v) { return Value(v); }

ReadStatus Codec<std::uint32_t>::read(std::uint32_t& out, const YamlNode& n, YamlCtx& c) {
  return read_unsigned(out, n, c, "u32");
}
ReadStatus Codec<std::uint32_t>::read(std::uint32_t& out, const JsonNode& n) {
  return json_scalar(out, n, "u32", [](const nlohmann::json& j) { return json_to_u32(j); });
}
Value Codec<std::uint32_t>::write(const std::uint32_t& v) { return Value(static_cast<unsigned long long>(v)); }

ReadStatus Codec<std::uint64_t>::read(std::uint64_t& out, const YamlNode& n, YamlCtx& c) {
  return read_unsigned(out, n, c, "u64");
}
ReadStatus Codec<std::uint64_t>::read(std::uint64_t& out, const JsonNode& n) {
  return json_scalar(out, n, "u64", [](const nlohmann::json& j) { return json_to_u64(j); });
}
Value Codec<std::uint64_t>::write(const std::uint64_t& v) { return Value(static_cast<unsigned long long>(v)); }

ReadStatus Codec<std::int64_t>::read(std::int64_t& out, const YamlNode& n, YamlCtx& c) {
  if (!n.is_scalar()) return c.at(n, invalid_type(n, "i64"));
  auto v = typed_scalar(n, c, "i64");
  if (!v) return std::unexpected(std::move(v.error()));
  if (v->kind() == Value::Kind::Int) {
    out = v->as_int();
    return {};
  }
  if (v->kind() == Value::Kind::UInt) {
    // The limit is cast to unsigned so that both sides compare as unsigned: 9223372036854775807 is
    // accepted and the next number is refused.
    if (v->as_uint() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return c.at(n, "invalid value: " + describe_value(*v) + ", expected i64");
    out = static_cast<std::int64_t>(v->as_uint());
    return {};
  }
  return c.at(n, "invalid type: " + describe_value(*v) + ", expected i64");
}
ReadStatus Codec<std::int64_t>::read(std::int64_t& out, const JsonNode& n) {
  return json_scalar(out, n, "i64", [](const nlohmann::json& j) { return json_to_i64(j); });
}
Value Codec<std::int64_t>::write(const std::int64_t& v) { return Value(static_cast<long long>(v)); }

namespace {
ReadStatus read_double(double& out, const YamlNode& n, YamlCtx& c, std::string_view name) {
  if (!n.is_scalar()) return c.at(n, invalid_type(n, name));
  bool float_form = (n.style == ScalarStyle::Plain && (n.tag.empty() || n.has_local_tag())) || n.tag == kTagFloat;
  if (float_form) {
    // Tried before typed_scalar, so a text that parses as a float never meets its refusal of
    // integers beyond 64 bits.
    if (auto f = parse_yaml_float(n.text)) {
      out = *f;
      return {};
    }
    // A scalar tagged as a float has no second chance; untagged text goes on, to be typed and
    // named in the error.
    if (n.tag == kTagFloat) return c.at(n, "invalid value: " + describe_value(Value(n.text)) + ", expected a float");
  }
  auto v = typed_scalar(n, c, name);
  if (!v) return std::unexpected(std::move(v.error()));
  // Integers are accepted too and widened to double.
  if (v->is_number()) {
    out = v->as_double();
    return {};
  }
  return c.at(n, "invalid type: " + describe_value(*v) + ", expected " + std::string(name));
}
}  // namespace

ReadStatus Codec<double>::read(double& out, const YamlNode& n, YamlCtx& c) { return read_double(out, n, c, "f64"); }
ReadStatus Codec<double>::read(double& out, const JsonNode& n) {
  return json_scalar(out, n, "f64", [](const nlohmann::json& j) { return json_to_f64(j); });
}
Value Codec<double>::write(const double& v) { return Value(v); }

ReadStatus Codec<float>::read(float& out, const YamlNode& n, YamlCtx& c) {
  double d = 0;
  auto st = read_double(d, n, c, "f32");
  // Narrowed only after a successful read, so a failure leaves `out` unchanged.
  if (st) out = static_cast<float>(d);
  return st;
}
ReadStatus Codec<float>::read(float& out, const JsonNode& n) {
  return json_scalar(out, n, "f32", [](const nlohmann::json& j) -> std::expected<float, std::string> {
    if (!j.is_number()) return std::unexpected(json_invalid_type(j, "f32"));
    return static_cast<float>(j.get<double>());
  });
}
Value Codec<float>::write(const float& v, WriteFor to) {
  if (to == WriteFor::Yaml) return Value(static_cast<double>(v));
  // JSON has no number for infinity or NaN, so null is written instead.
  if (!std::isfinite(v)) return Value();
  // The double nearest the shortest decimal form of the float, which JSON writers print short.
  char buf[32];
  // For 0.1f the buffer holds "0.1", which reads back as the double 0.1 and not
  // 0.10000000149011612. The buffer has no terminating zero, so `r.ptr` marks the end.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  double d = 0;
  std::from_chars(buf, r.ptr, d);
  return Value(d);
}

ReadStatus Codec<Value>::read(Value& out, const YamlNode& n, YamlCtx& c) {
  auto v = value_from_node(n, c.path);
  if (!v) return std::unexpected(std::move(v.error()));
  // Repeated keys anywhere the search finds them refuse the whole value, before `out` is replaced.
  if (auto d = find_duplicate_entry(*v)) return c.at(n, *d);
  out = std::move(*v);
  return {};
}
ReadStatus Codec<Value>::read(Value& out, const JsonNode& n) {
  Value v = value_from_json_node(n);
  if (auto d = find_duplicate_entry(v)) return std::unexpected(std::move(*d) + json_position(n.mark));
  out = std::move(v);
  return {};
}
Value Codec<Value>::write(const Value& v) { return v; }

// Converts by way of the generic value and, unlike the codec for Value, does not look for repeated
// keys.
ReadStatus Codec<nlohmann::json>::read(nlohmann::json& out, const YamlNode& n, YamlCtx& c) {
  auto v = value_from_node(n, c.path);
  if (!v) return std::unexpected(std::move(v.error()));
  out = value_to_json(*v);
  return {};
}
ReadStatus Codec<nlohmann::json>::read(nlohmann::json& out, const JsonNode& n) {
  out = json_from_node(n);
  return {};
}
Value Codec<nlohmann::json>::write(const nlohmann::json& v) { return value_from_json(v); }

}  // namespace mv::core
