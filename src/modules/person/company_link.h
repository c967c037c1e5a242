#pragma once

// A person's link to a company of the organisation register, and a treating caregiver: the
// two nested records of the person record.

#include <optional>
#include <string>

#include "core/record.h"

namespace mv::person {

struct CompanyLink {
  std::string name;
  std::optional<std::string> department;
  std::optional<std::string> start_date;
  std::optional<std::string> end_date;
  bool active = true;
  std::string relationship = "employed";

  bool operator==(const CompanyLink&) const = default;
  // All six keys always written, absent texts as null; other keys skipped on reading.
  static const core::Record<CompanyLink>& record_spec();
};

struct Treater {
  std::string organization;
  std::optional<std::string> professional_id;
  std::optional<std::string> professional_name;
  std::optional<std::string> care_type;
  std::optional<std::string> notes;

  bool operator==(const Treater&) const = default;
  // Absent optional texts are left out; other keys skipped on reading.
  static const core::Record<Treater>& record_spec();
};

}  // namespace mv::person
