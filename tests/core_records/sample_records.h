/*
 * Declares the structs that the tests read and write, together with the texts of their shared
 * enum. The member initialisers double as the defaults for fields missing from the input, so
 * changing one changes the expected output of tests. Each type exposes its spec through a static
 * record_spec, and records nest through Person's list of Link and Company's optional Contact.
 */
#pragma once

// Small record types shaped like the vault's, for the framework's tests.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/record.h"

namespace mv::test {

// The enumerators index the EnumTexts array at the end of this header, so the two must keep the
// same order and length.
enum class OrgType { Client, Arbodienst, Referral };

struct Link {
  std::string name;
  std::optional<std::string> department;
  std::optional<std::string> start_date;
  bool active = true;
  std::string relationship = "employed";
  static const core::Record<Link>& record_spec();
};

struct Person {
  std::string person_id;
  std::string name;
  std::string date_of_birth;
  std::vector<Link> companies;
  std::vector<std::string> treaters;
  // Starts with one role, which stays when the key is missing but is replaced when a list is
  // given.
  std::vector<std::string> person_roles{"client"};
  std::uint64_t created_at = 0;
  std::optional<std::string> phone;
  std::optional<std::uint32_t> age;
  std::optional<double> work_hours_per_week;
  std::optional<bool> can_supervise;
  std::optional<OrgType> org_type;
  std::map<std::string, core::Value> extra_fields;
  static const core::Record<Person>& record_spec();
};

struct Snippet {
  std::string name;
  std::vector<std::string> categories;
  bool starred = false;
  std::map<std::string, core::Value> extra;
  static const core::Record<Snippet>& record_spec();
};

struct Specialty {
  std::string name;
  bool is_primary = false;
  std::optional<std::string> system_prompt;
  // Holds nlohmann::json rather than core::Value, so nested objects come back sorted and a
  // repeated key inside them keeps its last value.
  std::map<std::string, nlohmann::json> extra;
  static const core::Record<Specialty>& record_spec();
};

struct Contact {
  std::optional<std::string> email;
  std::optional<std::string> phone;
  static const core::Record<Contact>& record_spec();
};

struct Company {
  std::string name;
  std::optional<OrgType> organization_type;
  std::optional<Contact> contact;
  static const core::Record<Company>& record_spec();
};

}  // namespace mv::test

// Must be declared before anything instantiates EnumTexts for OrgType, so it sits in the header
// next to the enum and not in a source file.
template <>
struct mv::core::EnumTexts<mv::test::OrgType> {
  static constexpr std::string_view texts[] = {"client", "arbodienst", "referral"};
};
