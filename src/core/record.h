#pragma once

// Record types of the vault, declared once and read and written by that one description, in
// YAML (front matter) and in JSON (files and the page) alike: the same field order, the same
// omissions, the same place of the catch-all map.
//
// Declaring a record:
//
//   enum class ReportStatus { Generating, Failed, ReadyForReview };
//   template <> struct mv::core::EnumTexts<ReportStatus> {
//     static constexpr std::string_view texts[] = {"generating", "failed", "ready_for_review"};
//   };
//
//   struct CompanyLink {
//     std::string name;
//     std::optional<std::string> department;
//     bool active = true;                    // the initial value is the default of an absent key
//     std::string relationship = "employed";
//     static const core::Record<CompanyLink>& record_spec();
//   };
//
//   struct Person {
//     std::string name;
//     std::vector<CompanyLink> companies;
//     std::vector<std::string> treaters;
//     std::optional<ReportStatus> status;
//     std::map<std::string, core::Value> extra_fields;
//     static const core::Record<Person>& record_spec();
//   };
//
//   // in the .cpp (a function-local constant, built once):
//   const core::Record<CompanyLink>& CompanyLink::record_spec() {
//     static const auto spec = core::Record<CompanyLink>("CompanyLink")   // absent optionals → null
//         .required("name", &CompanyLink::name)
//         .field("department", &CompanyLink::department)
//         .field("active", &CompanyLink::active)
//         .field("relationship", &CompanyLink::relationship);
//     return spec;
//   }
//   const core::Record<Person>& Person::record_spec() {
//     static const auto spec = core::Record<Person>("Person", core::Absent::Omit)
//         .required("name", &Person::name)
//         .field("companies", &Person::companies)
//         .field("treaters", &Person::treaters).omit_when_empty()
//         .field("status", &Person::status)
//         .catch_all(&Person::extra_fields)       // placed after the fields declared so far
//         .empty_document_as_mapping();           // an empty front matter: "missing field `name`"
//     return spec;
//   }
//
//   auto p = core::from_yaml_text<Person>(yaml);      // std::expected<Person, std::string>
//   auto y = core::to_yaml_text(*p);                   // std::expected<std::string, std::string>
//   auto j = core::to_json_value(*p);                  // nlohmann::ordered_json, field order
//   auto q = core::from_json_value<Person>(json);      // members taken in the object's (sorted) order
//   auto r = core::from_json_text<Person>(text);       // document order, repeated fields refused
//
// Field kinds: std::string, bool, std::uint32_t, std::uint64_t, std::int64_t, double, float, Value,
// nlohmann::json, enums with EnumTexts, records, std::vector<X>, std::map<std::string, X> and
// std::optional<X> of each. `required` fields fail with "missing field `k`" when absent; every
// other field keeps its initial value when its key is absent (std::optional: none). Messages
// are those of the YAML and JSON readers: "duplicate field `k`", "invalid type: …, expected …",
// with the key path ("companies[0].name: ") and " at line L column C" in YAML.

#include <concepts>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json_node.h"
#include "core/value.h"
#include "core/yaml_emit.h"
#include "core/yaml_node.h"

namespace mv::core {

using ReadStatus = std::expected<void, std::string>;

// Where the YAML reader is: the key path, and the mapping being read (problems of the mapping
// as a whole carry its path and position).
struct YamlCtx {
  ReadPath path;
  Mark map_mark;
  std::size_t map_path = 0;
  std::unexpected<std::string> at(const YamlNode& n, std::string_view problem) const {
    return std::unexpected(path.at(n.mark, problem));
  }
  std::unexpected<std::string> at_map(std::string_view problem) const;
};

// The texts of an enumeration, in declaration order (the enumerators are 0, 1, 2, …):
//   template <> struct mv::core::EnumTexts<E> { static constexpr std::string_view texts[] = {…}; };
template <class E>
struct EnumTexts;

template <class E>
concept TextEnum = std::is_enum_v<E> && requires {
  EnumTexts<E>::texts;
};

template <TextEnum E>
std::string_view enum_text(E e) {
  return EnumTexts<E>::texts[static_cast<std::size_t>(e)];
}
template <TextEnum E>
std::optional<E> enum_from_text(std::string_view s) {
  std::size_t i = 0;
  for (std::string_view t : EnumTexts<E>::texts) {
    if (t == s) return static_cast<E>(i);
    ++i;
  }
  return std::nullopt;
}

template <class T>
class Record;

template <class T>
concept IsRecord = requires {
  { T::record_spec() } -> std::convertible_to<const Record<T>&>;
};

// How an absent optional field is written.
enum class Absent : std::uint8_t { Null, Omit };

// What a value is written for: YAML (files, generic values) or JSON (replies, listings). Only
// single-precision numbers differ: YAML gets their exact double value (0.1f →
// 0.10000000149011612), JSON their shortest form (0.1) and null when they are not finite.
enum class WriteFor : std::uint8_t { Yaml, Json };

class TypeCatalog;
struct FieldDescription;

namespace detail {

enum class WriteRule : std::uint8_t { Default, Null, Omit, NotEmpty, OnlyTrue };

struct FieldBase {
  std::string key;
  bool required = false;
  bool yaml_null_absent = false;
  bool json_skip_bad_items = false;
  WriteRule rule = WriteRule::Default;
  virtual ~FieldBase() = default;
  virtual ReadStatus read_yaml(void* obj, const YamlNode& n, YamlCtx& c) const = 0;
  virtual ReadStatus read_json(void* obj, const JsonNode& n) const = 0;
  // None: the key is not written.
  virtual std::optional<Value> write(const void* obj, Absent absent, WriteFor to) const = 0;
  // As write, the field's texts moved out of `obj` instead of copied where its codec can.
  virtual std::optional<Value> take(void* obj, Absent absent, WriteFor to) const { return write(obj, absent, to); }
  // Gives the field its initial value again.
  virtual void reset(void*) const {}
  // The field's key, type and presence as the record writes it (see TypeCatalog).
  virtual FieldDescription describe(TypeCatalog& catalog, Absent absent) const = 0;
};

struct ExtraBase {
  virtual ~ExtraBase() = default;
  virtual std::map<std::string, Value>* yaml_map(void*) const { return nullptr; }
  virtual std::map<std::string, nlohmann::json>* json_map(void*) const { return nullptr; }
  virtual const std::map<std::string, Value>* yaml_map(const void*) const { return nullptr; }
  virtual const std::map<std::string, nlohmann::json>* json_map(const void*) const { return nullptr; }
};

class RecordBase {
 public:
  RecordBase(std::string_view name, Absent absent) : name_(name), absent_(absent) {}
  const std::string& name() const { return name_; }
  bool has_catch_all() const { return extra_ != nullptr; }
  bool reads_empty_document_as_mapping() const { return empty_doc_mapping_; }
  bool reads_yaml_sequence_form() const { return yaml_sequence_form_; }

  ReadStatus read_yaml(void* obj, const YamlNode& n, YamlCtx& c) const;
  ReadStatus read_json(void* obj, const JsonNode& n) const;
  Value write(const void* obj, WriteFor to) const;
  // As write, with the record's texts moved out of `obj` instead of copied.
  Value take(void* obj, WriteFor to) const;
  // The fields in writing order, each described into `catalog` (records they name included).
  std::vector<FieldDescription> describe_fields(TypeCatalog& catalog) const;

 protected:
  void add(std::shared_ptr<FieldBase> f);
  FieldBase& last();
  void add_alias(std::string_view key);
  void set_extra(std::shared_ptr<const ExtraBase> e);

  std::string name_;
  Absent absent_;
  bool empty_doc_mapping_ = false;
  bool yaml_sequence_form_ = true;
  bool json_array_form_ = true;
  bool json_lenient_ = false;
  std::vector<std::shared_ptr<const FieldBase>> fields_;
  std::shared_ptr<FieldBase> last_;
  std::map<std::string, std::size_t, std::less<>> index_;
  std::shared_ptr<const ExtraBase> extra_;
  std::size_t extra_pos_ = 0;

 private:
  const FieldBase* find(std::string_view key) const;
  std::size_t position(const FieldBase* f) const;
  bool has_required_from(std::size_t first) const;
  ReadStatus read_yaml_mapping(void* obj, const YamlNode& n, YamlCtx& c) const;
  ReadStatus read_yaml_sequence(void* obj, const YamlNode& n, YamlCtx& c) const;
  ReadStatus read_json_object(void* obj, const JsonNode& n) const;
  ReadStatus read_json_array(void* obj, const JsonNode& n) const;
};

// Messages shared by the codecs.
std::string unknown_variant(std::string_view found, const std::string_view* texts, std::size_t count);
bool yaml_is_null(const YamlNode& n);
// A plain scalar tagged !!null whose text is no null form: the mapping's problem.
std::optional<std::string> yaml_bad_null_tag(const YamlNode& n);

}  // namespace detail

// ---- Codecs: how one member type is read and written ----------------------------------------

template <class M, class Enable = void>
struct Codec;

// The macro's argument is a type, which cannot be put in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define MV_SCALAR_CODEC(M)                                         \
  template <>                                                      \
  struct Codec<M> {                                                \
    static ReadStatus read(M& out, const YamlNode& n, YamlCtx& c); \
    static ReadStatus read(M& out, const JsonNode& n);             \
    static Value write(const M& v);                                \
  }
// NOLINTEND(bugprone-macro-parentheses)

MV_SCALAR_CODEC(std::string);
MV_SCALAR_CODEC(bool);
MV_SCALAR_CODEC(std::uint32_t);
MV_SCALAR_CODEC(std::uint64_t);
MV_SCALAR_CODEC(std::int64_t);
MV_SCALAR_CODEC(double);
MV_SCALAR_CODEC(Value);
MV_SCALAR_CODEC(nlohmann::json);
#undef MV_SCALAR_CODEC

// Single precision: read as a double is read, then narrowed ("expected f32").
template <>
struct Codec<float> {
  static ReadStatus read(float& out, const YamlNode& n, YamlCtx& c);
  static ReadStatus read(float& out, const JsonNode& n);
  static Value write(const float& v, WriteFor to = WriteFor::Yaml);
};

namespace detail {
// A value written by its codec for `to` (codecs without a JSON form write one value for both).
template <class M>
Value write_for(const M& v, WriteFor to) {
  if constexpr (requires { Codec<M>::write(v, to); })
    return Codec<M>::write(v, to);
  else
    return Codec<M>::write(v);
}
// The same value with the texts of `v` moved into it, where the codec can take them: `v` is left
// valid but unspecified. Codecs without a `take` write a copy.
template <class M>
Value take_for(M& v, WriteFor to) {
  if constexpr (std::is_same_v<M, std::string>)
    return Value(std::move(v));
  else if constexpr (std::is_same_v<M, Value>)
    return std::move(v);
  else if constexpr (requires { Codec<M>::take(v, to); })
    return Codec<M>::take(v, to);
  else
    return write_for(v, to);
}
}  // namespace detail

template <class M>
struct Codec<std::optional<M>> {
  static ReadStatus read(std::optional<M>& out, const YamlNode& n, YamlCtx& c) {
    if (auto bad = detail::yaml_bad_null_tag(n)) return c.at_map(*bad);
    if (detail::yaml_is_null(n)) {
      out.reset();
      return {};
    }
    M v{};
    auto st = Codec<M>::read(v, n, c);
    if (!st) return st;
    out = std::move(v);
    return {};
  }
  static ReadStatus read(std::optional<M>& out, const JsonNode& n) {
    if (n.is_null()) {
      out.reset();
      return {};
    }
    M v{};
    auto st = Codec<M>::read(v, n);
    if (!st) return st;
    out = std::move(v);
    return {};
  }
  static Value write(const std::optional<M>& v, WriteFor to = WriteFor::Yaml) {
    return v ? detail::write_for(*v, to) : Value();
  }
  static Value take(std::optional<M>& v, WriteFor to) { return v ? detail::take_for(*v, to) : Value(); }
};

template <class M>
struct Codec<std::vector<M>> {
  static ReadStatus read(std::vector<M>& out, const YamlNode& n, YamlCtx& c) {
    out.clear();
    if (n.is_empty_plain()) return {};
    if (!n.is_sequence()) return c.at(n, "invalid type: " + describe_node(n) + ", expected a sequence");
    out.reserve(n.children.size());
    for (std::size_t i = 0; i < n.children.size(); ++i) {
      PathStep step(c.path, i);
      M v{};
      auto st = Codec<M>::read(v, n.children[i], c);
      if (!st) return st;
      out.push_back(std::move(v));
    }
    return {};
  }
  static ReadStatus read(std::vector<M>& out, const JsonNode& n) {
    out.clear();
    if (!n.is_array()) return std::unexpected(json_node_invalid_type(n, "a sequence"));
    out.reserve(n.children.size());
    for (const auto& item : n.children) {
      M v{};
      auto st = Codec<M>::read(v, item);
      if (!st) return st;
      out.push_back(std::move(v));
    }
    return {};
  }
  static Value write(const std::vector<M>& v, WriteFor to = WriteFor::Yaml) {
    Value::Sequence items;
    items.reserve(v.size());
    for (const auto& item : v) items.push_back(detail::write_for(item, to));
    return Value(std::move(items));
  }
  static Value take(std::vector<M>& v, WriteFor to) {
    Value::Sequence items;
    items.reserve(v.size());
    for (auto& item : v) items.push_back(detail::take_for(item, to));
    return Value(std::move(items));
  }
};

template <class M>
struct Codec<std::map<std::string, M>> {
  static ReadStatus read(std::map<std::string, M>& out, const YamlNode& n, YamlCtx& c) {
    out.clear();
    if (n.is_empty_plain()) return {};
    if (!n.is_mapping()) return c.at(n, "invalid type: " + describe_node(n) + ", expected a map");
    for (std::size_t i = 0; i < n.entry_count(); ++i) {
      std::string key;
      auto ks = Codec<std::string>::read(key, n.key(i), c);
      if (!ks) return ks;
      PathStep step(c.path, key);
      M v{};
      auto st = Codec<M>::read(v, n.value(i), c);
      if (!st) return st;
      out.insert_or_assign(std::move(key), std::move(v));
    }
    return {};
  }
  static ReadStatus read(std::map<std::string, M>& out, const JsonNode& n) {
    out.clear();
    if (!n.is_object()) return std::unexpected(json_node_invalid_type(n, "a map"));
    for (std::size_t i = 0; i < n.children.size(); ++i) {
      M v{};
      auto st = Codec<M>::read(v, n.children[i]);
      if (!st) return st;
      out.insert_or_assign(n.keys[i], std::move(v));
    }
    return {};
  }
  static Value write(const std::map<std::string, M>& v, WriteFor to = WriteFor::Yaml) {
    Value::Mapping entries;
    entries.reserve(v.size());
    for (const auto& [k, item] : v) entries.emplace_back(Value(k), detail::write_for(item, to));
    return Value(std::move(entries));
  }
  static Value take(std::map<std::string, M>& v, WriteFor to) {
    Value::Mapping entries;
    entries.reserve(v.size());
    for (auto& [k, item] : v) entries.emplace_back(Value(k), detail::take_for(item, to));
    return Value(std::move(entries));
  }
};

template <TextEnum E>
struct Codec<E> {
  static constexpr std::size_t count = std::size(EnumTexts<E>::texts);
  static ReadStatus set(E& out, std::string_view s, std::string& error) {
    if (auto e = enum_from_text<E>(s)) {
      out = *e;
      return {};
    }
    error = detail::unknown_variant(s, EnumTexts<E>::texts, count);
    return std::unexpected(error);
  }
  static ReadStatus read(E& out, const YamlNode& n, YamlCtx& c) {
    if (!n.is_scalar()) return c.at(n, "invalid type: " + describe_node(n) + ", expected string or map");
    std::string error;
    if (set(out, n.text, error)) return {};
    return c.at(n, error);
  }
  static ReadStatus read(E& out, const JsonNode& n) {
    if (n.kind != JsonNode::Kind::Scalar || !n.scalar.is_string())
      return std::unexpected(json_node_invalid_type(n, "string or map"));
    std::string error;
    if (set(out, n.scalar.template get_ref<const std::string&>(), error)) return {};
    return std::unexpected(error + json_position(n.mark));
  }
  static Value write(const E& v) { return Value(enum_text(v)); }
};

template <IsRecord R>
struct Codec<R> {
  static ReadStatus read(R& out, const YamlNode& n, YamlCtx& c) { return R::record_spec().read_yaml(&out, n, c); }
  static ReadStatus read(R& out, const JsonNode& n) { return R::record_spec().read_json(&out, n); }
  static Value write(const R& v, WriteFor to = WriteFor::Yaml) { return R::record_spec().write(&v, to); }
  static Value take(R& v, WriteFor to) { return R::record_spec().take(&v, to); }
};

namespace detail {

template <class M>
struct FieldTraits {
  static bool absent(const M&) { return false; }
  static bool empty(const M&) { return false; }
  static bool falsy(const M&) { return false; }
};
template <class M>
struct FieldTraits<std::optional<M>> {
  static bool absent(const std::optional<M>& v) { return !v.has_value(); }
  static bool empty(const std::optional<M>& v) { return !v || FieldTraits<M>::empty(*v); }
  static bool falsy(const std::optional<M>& v) { return !v || FieldTraits<M>::falsy(*v); }
};
template <class M>
struct FieldTraits<std::vector<M>> {
  static bool absent(const std::vector<M>&) { return false; }
  static bool empty(const std::vector<M>& v) { return v.empty(); }
  static bool falsy(const std::vector<M>&) { return false; }
};
template <class M>
struct FieldTraits<std::map<std::string, M>> {
  static bool absent(const std::map<std::string, M>&) { return false; }
  static bool empty(const std::map<std::string, M>& v) { return v.empty(); }
  static bool falsy(const std::map<std::string, M>&) { return false; }
};
template <>
struct FieldTraits<bool> {
  static bool absent(bool) { return false; }
  static bool empty(bool) { return false; }
  static bool falsy(bool v) { return !v; }
};
template <>
struct FieldTraits<std::string> {
  static bool absent(const std::string&) { return false; }
  static bool empty(const std::string& v) { return v.empty(); }
  static bool falsy(const std::string&) { return false; }
};

template <class M>
inline constexpr bool is_vector_v = false;
template <class X>
inline constexpr bool is_vector_v<std::vector<X>> = true;

template <class T, class M>
struct MemberField final : FieldBase {
  M T::*member;
  explicit MemberField(M T::*m) : member(m) {}
  ReadStatus read_yaml(void* obj, const YamlNode& n, YamlCtx& c) const override {
    return Codec<M>::read(static_cast<T*>(obj)->*member, n, c);
  }
  ReadStatus read_json(void* obj, const JsonNode& n) const override {
    M& out = static_cast<T*>(obj)->*member;
    if constexpr (is_vector_v<M>) {
      if (json_skip_bad_items && n.is_array()) {
        out.clear();
        for (const auto& item : n.children) {
          typename M::value_type v{};
          if (Codec<typename M::value_type>::read(v, item)) out.push_back(std::move(v));
        }
        return {};
      }
    }
    return Codec<M>::read(out, n);
  }
  std::optional<Value> write(const void* obj, Absent absent, WriteFor to) const override {
    const M& v = static_cast<const T*>(obj)->*member;
    if (FieldTraits<M>::absent(v)) {
      if (rule == WriteRule::Null) return Value();
      if (rule == WriteRule::Omit || rule == WriteRule::NotEmpty || rule == WriteRule::OnlyTrue) return std::nullopt;
      return absent == Absent::Null ? std::optional<Value>(Value()) : std::nullopt;
    }
    if (rule == WriteRule::NotEmpty && FieldTraits<M>::empty(v)) return std::nullopt;
    if (rule == WriteRule::OnlyTrue && FieldTraits<M>::falsy(v)) return std::nullopt;
    return write_for(v, to);
  }
  std::optional<Value> take(void* obj, Absent absent, WriteFor to) const override {
    M& v = static_cast<T*>(obj)->*member;
    if (FieldTraits<M>::absent(v) || (rule == WriteRule::NotEmpty && FieldTraits<M>::empty(v)) ||
        (rule == WriteRule::OnlyTrue && FieldTraits<M>::falsy(v)))
      return write(obj, absent, to);
    return take_for(v, to);
  }
  void reset(void* obj) const override { static_cast<T*>(obj)->*member = T{}.*member; }
  FieldDescription describe(TypeCatalog& catalog, Absent absent) const override;
};

template <class T>
struct YamlExtra final : ExtraBase {
  std::map<std::string, Value> T::*member;
  explicit YamlExtra(std::map<std::string, Value> T::*m) : member(m) {}
  std::map<std::string, Value>* yaml_map(void* o) const override { return &(static_cast<T*>(o)->*member); }
  const std::map<std::string, Value>* yaml_map(const void* o) const override {
    return &(static_cast<const T*>(o)->*member);
  }
};

template <class T>
struct JsonExtra final : ExtraBase {
  std::map<std::string, nlohmann::json> T::*member;
  explicit JsonExtra(std::map<std::string, nlohmann::json> T::*m) : member(m) {}
  std::map<std::string, nlohmann::json>* json_map(void* o) const override { return &(static_cast<T*>(o)->*member); }
  const std::map<std::string, nlohmann::json>* json_map(const void* o) const override {
    return &(static_cast<const T*>(o)->*member);
  }
};

}  // namespace detail

// A field with its own reader and writer, for the few fields no codec fits.
template <class T>
struct CustomField {
  std::function<ReadStatus(T&, const YamlNode&, YamlCtx&)> read_yaml;
  std::function<ReadStatus(T&, const JsonNode&)> read_json;
  std::function<std::optional<Value>(const T&)> write;  // none: the key is not written
  // The type of the field's value as TypeCatalog spells types; empty: not described (a record
  // with such a field cannot be described to tools).
  std::string type = {};
};

namespace detail {
template <class T>
struct CustomFieldImpl final : FieldBase {
  CustomField<T> f;
  explicit CustomFieldImpl(CustomField<T> x) : f(std::move(x)) {}
  ReadStatus read_yaml(void* obj, const YamlNode& n, YamlCtx& c) const override {
    return f.read_yaml(*static_cast<T*>(obj), n, c);
  }
  ReadStatus read_json(void* obj, const JsonNode& n) const override { return f.read_json(*static_cast<T*>(obj), n); }
  std::optional<Value> write(const void* obj, Absent, WriteFor) const override {
    return f.write(*static_cast<const T*>(obj));
  }
  FieldDescription describe(TypeCatalog& catalog, Absent absent) const override;
};
}  // namespace detail

template <class T>
class Record : public detail::RecordBase {
 public:
  // `name` is the type's name in messages ("expected struct <name>"); `absent` says how the
  // absent optional fields are written unless a field says otherwise.
  explicit Record(std::string_view name, Absent absent = Absent::Null) : RecordBase(name, absent) {}

  // A member may be one of a base class of T.
  template <class M, class B>
  requires std::derived_from<T, B> Record& required(std::string_view key, M B::*member) {
    auto f = std::make_shared<detail::MemberField<T, M>>(member);
    f->key = std::string(key);
    f->required = true;
    add(std::move(f));
    return *this;
  }
  template <class M, class B>
  requires std::derived_from<T, B> Record& field(std::string_view key, M B::*member) {
    auto f = std::make_shared<detail::MemberField<T, M>>(member);
    f->key = std::string(key);
    add(std::move(f));
    return *this;
  }
  Record& custom(std::string_view key, CustomField<T> cf, bool is_required = false) {
    auto f = std::make_shared<detail::CustomFieldImpl<T>>(std::move(cf));
    f->key = std::string(key);
    f->required = is_required;
    add(std::move(f));
    return *this;
  }

  // Modifiers of the field declared last.
  Record& omit_when_empty() { return rule(detail::WriteRule::NotEmpty); }  // lists, maps, texts
  Record& only_when_true() { return rule(detail::WriteRule::OnlyTrue); }   // booleans
  Record& omit_when_absent() { return rule(detail::WriteRule::Omit); }
  Record& null_when_absent() { return rule(detail::WriteRule::Null); }
  // In YAML a null in the field's place ("~", an empty value) reads as the absent key: the
  // field keeps its initial value (a list written by hand as "schedule: ~" reads as empty).
  Record& yaml_null_as_absent() {
    last().yaml_null_absent = true;
    return *this;
  }
  // Another key the field is read from; given with its own key it is "duplicate field `key`".
  Record& alias(std::string_view other) {
    add_alias(other);
    return *this;
  }
  // In JSON the items of a list field that do not read as its items are left out.
  Record& json_skip_bad_items() {
    last().json_skip_bad_items = true;
    return *this;
  }

  // The catch-all map, written at this place (after the fields declared so far).
  Record& catch_all(std::map<std::string, Value> T::*member) {
    set_extra(std::make_shared<detail::YamlExtra<T>>(member));
    return *this;
  }
  Record& catch_all(std::map<std::string, nlohmann::json> T::*member) {
    set_extra(std::make_shared<detail::JsonExtra<T>>(member));
    return *this;
  }
  // A YAML text without any document reads as a mapping without entries (then typically
  // "missing field `…`") instead of failing with "EOF while parsing a value".
  Record& empty_document_as_mapping() {
    empty_doc_mapping_ = true;
    return *this;
  }
  // In YAML the record is a mapping only: a sequence in its place is refused, not read by position.
  Record& yaml_mapping_only() {
    yaml_sequence_form_ = false;
    return *this;
  }
  // In JSON the record is an object only: an array in its place is refused, not read by position.
  Record& json_object_only() {
    json_array_form_ = false;
    return *this;
  }
  // In JSON a member that does not read as its field leaves the field at its initial value,
  // and anything but an object in the record's place reads as the record of initial values:
  // for outside replies whose members vary in kind.
  Record& json_lenient() {
    json_lenient_ = true;
    return *this;
  }

 private:
  Record& rule(detail::WriteRule r) {
    last().rule = r;
    return *this;
  }
};

// ---- Descriptions for tools ----------------------------------------------------------------

// How a field's key appears in what a record writes: always with a value, always but null at
// times (an absent value, a float that is not finite), or left out at times (never null).
enum class Presence : std::uint8_t { Always, Nullable, Omittable };

struct FieldDescription {
  std::string key;
  std::string type;  // as TypeCatalog spells types
  bool required = false;
  Presence presence = Presence::Always;
};

struct RecordDescription {
  std::string name;
  std::vector<FieldDescription> fields;
  bool catch_all = false;  // other keys travel with the record
};

struct EnumDescription {
  std::string name;
  std::vector<std::string> texts;
};

// The qualified name of a type as the compiler spells it ("mv::person::ReportStatus").
template <class T>
std::string_view compiled_type_name() {
  std::string_view p = __PRETTY_FUNCTION__;
  std::size_t start = p.find("T = ");
  if (start == std::string_view::npos) return p;
  start += 4;
  std::size_t end = p.find_first_of(";]", start);
  return p.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// A type of the program described for tools (the page's command map), from the compiled
// declarations: "string", "boolean", "u32", "u64", "i64", "f64", "f32", "json" (any JSON),
// "optional<X>" (X or null), "array<X>", "map<string,X>", "enum<Name>", "record<Name>" and
// "declared<Name>" (a shape its own code writes, see DeclaredJson). Every record and enumeration
// a described type names is described once in the catalogue, by its name; two different types
// under one name are an error of the catalogue.
class TypeCatalog {
 public:
  template <class T>
  std::string describe();

  const std::vector<RecordDescription>& records() const { return records_; }
  const std::vector<EnumDescription>& enums() const { return enums_; }
  const std::vector<std::string>& declared() const { return declared_; }
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  template <class R>
  std::string describe_record();
  template <class E>
  std::string describe_enum();
  // False (and an error) when `name` was taken by another type than `owner`; true when the
  // type is new, so that the caller describes it.
  bool claim(const std::string& name, const void* owner, bool& is_new);

  std::vector<RecordDescription> records_;
  std::vector<EnumDescription> enums_;
  std::vector<std::string> declared_;
  std::vector<std::string> errors_;
  std::map<std::string, const void*, std::less<>> owners_;
};

// A JSON value of a shape no record states (a union of forms), written by its own code: tools
// name it "declared<Shape::type_name>" and take the type by that name from the page's own
// declarations. For answers that are built as JSON for speed or form.
//   struct VaultIndexShape { static constexpr std::string_view type_name = "VaultIndex"; };
//   core::Result<core::DeclaredJson<VaultIndexShape>> get_vault_index(...);
template <class S>
struct DeclaredJson {
  using Shape = S;
  nlohmann::json value;
};

template <class T>
inline constexpr bool is_declared_json_v = false;
template <class S>
inline constexpr bool is_declared_json_v<DeclaredJson<S>> = true;

namespace detail {
// What a writing rule can leave out of a member type: an empty value (omit_when_empty), a false
// one (only_when_true).
template <class M>
struct TypeShape {
  static constexpr bool optional = false;
  static constexpr bool may_be_empty = false;
  static constexpr bool may_be_false = false;
};
template <class M>
struct TypeShape<std::optional<M>> {
  static constexpr bool optional = true;
  static constexpr bool may_be_empty = true;
  static constexpr bool may_be_false = true;
};
template <class M>
struct TypeShape<std::vector<M>> {
  static constexpr bool optional = false;
  static constexpr bool may_be_empty = true;
  static constexpr bool may_be_false = false;
};
template <class M>
struct TypeShape<std::map<std::string, M>> {
  static constexpr bool optional = false;
  static constexpr bool may_be_empty = true;
  static constexpr bool may_be_false = false;
};
template <>
struct TypeShape<std::string> {
  static constexpr bool optional = false;
  static constexpr bool may_be_empty = true;
  static constexpr bool may_be_false = false;
};
template <>
struct TypeShape<bool> {
  static constexpr bool optional = false;
  static constexpr bool may_be_empty = false;
  static constexpr bool may_be_false = true;
};
template <class T>
inline constexpr bool is_optional_v = false;
template <class X>
inline constexpr bool is_optional_v<std::optional<X>> = true;
template <class T>
inline constexpr bool is_map_v = false;
template <class X>
inline constexpr bool is_map_v<std::map<std::string, X>> = true;
}  // namespace detail

template <class T>
std::string TypeCatalog::describe() {
  if constexpr (std::is_void_v<T>)
    return "null";
  else if constexpr (std::is_same_v<T, std::string>)
    return "string";
  else if constexpr (std::is_same_v<T, bool>)
    return "boolean";
  else if constexpr (std::is_same_v<T, std::uint32_t>)
    return "u32";
  else if constexpr (std::is_same_v<T, std::uint64_t>)
    return "u64";
  else if constexpr (std::is_same_v<T, std::int64_t>)
    return "i64";
  else if constexpr (std::is_same_v<T, double>)
    return "f64";
  else if constexpr (std::is_same_v<T, float>)
    return "f32";
  else if constexpr (std::is_same_v<T, Value> || std::is_same_v<T, nlohmann::json> ||
                     std::is_same_v<T, nlohmann::ordered_json>)
    return "json";
  else if constexpr (detail::is_optional_v<T>)
    return "optional<" + describe<typename T::value_type>() + ">";
  else if constexpr (detail::is_vector_v<T>)
    return "array<" + describe<typename T::value_type>() + ">";
  else if constexpr (detail::is_map_v<T>)
    return "map<string," + describe<typename T::mapped_type>() + ">";
  else if constexpr (is_declared_json_v<T>) {
    std::string name(T::Shape::type_name);
    bool is_new = false;
    if (claim(name, &T::Shape::type_name, is_new) && is_new) declared_.push_back(name);
    return "declared<" + name + ">";
  } else if constexpr (TextEnum<T>)
    return describe_enum<T>();
  else if constexpr (IsRecord<T>)
    return describe_record<T>();
  else
    static_assert(IsRecord<T>,
                  "a type crossing the page boundary must be a record, an enum with texts, "
                  "a scalar, JSON, or an optional, vector or map of those");
}

template <class R>
std::string TypeCatalog::describe_record() {
  const Record<R>& spec = R::record_spec();
  std::string name = spec.name();
  bool is_new = false;
  if (claim(name, &spec, is_new) && is_new) {
    std::size_t at = records_.size();
    records_.push_back(RecordDescription{name, {}, spec.has_catch_all()});
    auto fields = spec.describe_fields(*this);  // may add records (the vector may move)
    records_[at].fields = std::move(fields);
  }
  return "record<" + name + ">";
}

template <class E>
std::string TypeCatalog::describe_enum() {
  std::string_view full = compiled_type_name<E>();
  std::size_t colon = full.rfind("::");
  std::string name(colon == std::string_view::npos ? full : full.substr(colon + 2));
  bool is_new = false;
  if (claim(name, &EnumTexts<E>::texts, is_new) && is_new) {
    EnumDescription d{name, {}};
    for (std::string_view t : EnumTexts<E>::texts) d.texts.emplace_back(t);
    enums_.push_back(std::move(d));
  }
  return "enum<" + name + ">";
}

namespace detail {
template <class T, class M>
FieldDescription MemberField<T, M>::describe(TypeCatalog& catalog, Absent absent) const {
  FieldDescription d{key, catalog.describe<M>(), required, Presence::Always};
  if constexpr (TypeShape<M>::optional) {
    bool nulls = rule == WriteRule::Null || (rule == WriteRule::Default && absent == Absent::Null);
    d.presence = nulls ? Presence::Nullable : Presence::Omittable;
  } else if ((rule == WriteRule::NotEmpty && TypeShape<M>::may_be_empty) ||
             (rule == WriteRule::OnlyTrue && TypeShape<M>::may_be_false)) {
    d.presence = Presence::Omittable;
  } else if constexpr (std::is_same_v<M, float>) {
    d.presence = Presence::Nullable;  // JSON has no number for a float that is not finite
  }
  return d;
}

template <class T>
FieldDescription CustomFieldImpl<T>::describe(TypeCatalog&, Absent) const {
  // What a custom writer leaves out is its own affair: the key may be missing.
  return FieldDescription{key, f.type.empty() ? "undescribed" : f.type, required, Presence::Omittable};
}
}  // namespace detail

// ---- Entry points ------------------------------------------------------------------------

namespace detail {
using YamlReader = ReadStatus (*)(void* obj, const YamlNode& n, YamlCtx& c);
ReadStatus read_yaml_text(std::string_view yaml, bool empty_as_mapping, void* obj, YamlReader reader);
ReadStatus read_json_text(std::string_view json, std::size_t depth_limit, void* obj,
                          ReadStatus (*reader)(void*, const JsonNode&));
}  // namespace detail

template <class T>
std::expected<T, std::string> from_yaml_text(std::string_view yaml) {
  T out{};
  bool empty_as_mapping = false;
  if constexpr (IsRecord<T>) empty_as_mapping = T::record_spec().reads_empty_document_as_mapping();
  auto st = detail::read_yaml_text(yaml, empty_as_mapping, &out, [](void* o, const YamlNode& n, YamlCtx& c) {
    return Codec<T>::read(*static_cast<T*>(o), n, c);
  });
  if (!st) return std::unexpected(std::move(st.error()));
  return out;
}

template <class T>
std::expected<std::string, std::string> to_yaml_text(const T& v) {
  return emit_yaml(Codec<T>::write(v));
}

template <class T>
std::expected<T, std::string> from_json_value(const nlohmann::json& v) {
  T out{};
  auto st = Codec<T>::read(out, json_node_from(v));
  if (!st) return std::unexpected(std::move(st.error()));
  return out;
}

// `depth_limit`: how many arrays and objects may nest (files with a stricter rule pass theirs).
template <class T>
std::expected<T, std::string> from_json_text(std::string_view json, std::size_t depth_limit = kJsonDepthLimit) {
  T out{};
  auto st = detail::read_json_text(json, depth_limit, &out,
                                   [](void* o, const JsonNode& n) { return Codec<T>::read(*static_cast<T*>(o), n); });
  if (!st) return std::unexpected(std::move(st.error()));
  return out;
}

template <class T>
nlohmann::ordered_json to_json_value(const T& v) {
  return value_to_ordered_json(detail::write_for(v, WriteFor::Json));
}

// The generic value that to_json_value(v) is made from, with the texts of `v` moved into it
// instead of copied, for a value written once: `v` is left valid but unspecified.
template <class T>
Value take_json_value(T& v) {
  return detail::take_for(v, WriteFor::Json);
}

// The record (or any codec type) as a generic value, as the writers see it.
template <class T>
Value to_value(const T& v) {
  return Codec<T>::write(v);
}

}  // namespace mv::core
