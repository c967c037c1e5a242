/*
 * Builds the specs that map the sample structs to their stored keys. Each spec is a function-local
 * static, created on first use and shared by the readers and writers. The order of the calls is
 * the order in which members are written, and modifiers such as omit_when_empty apply to the field
 * declared just before them, so neither can be moved freely.
 */
#include "sample_records.h"

namespace mv::test {

const core::Record<Link>& Link::record_spec() {
  // The field order also fixes the array form: `["C",null,null,false,"professional"]` fills these
  // five in turn. Inserting or swapping a field changes what such arrays mean.
  static const auto spec = core::Record<Link>("Link")
                               .required("name", &Link::name)
                               .field("department", &Link::department)
                               .field("start_date", &Link::start_date)
                               .field("active", &Link::active)
                               .field("relationship", &Link::relationship);
  return spec;
}

const core::Record<Person>& Person::record_spec() {
  // Absent::Omit makes the optionals below vanish when unset, without a modifier on each. It does
  // not touch empty lists, which is why `treaters` needs its own omit_when_empty while `companies`
  // is written as `[]`.
  static const auto spec = core::Record<Person>("Person", core::Absent::Omit)
                               .field("person_id", &Person::person_id)
                               .required("name", &Person::name)
                               .required("date_of_birth", &Person::date_of_birth)
                               .field("companies", &Person::companies)
                               .field("treaters", &Person::treaters)
                               .omit_when_empty()
                               .field("person_roles", &Person::person_roles)
                               .field("created_at", &Person::created_at)
                               .field("phone", &Person::phone)
                               .field("age", &Person::age)
                               .field("work_hours_per_week", &Person::work_hours_per_week)
                               .field("can_supervise", &Person::can_supervise)
                               .field("org_type", &Person::org_type)
                               .catch_all(&Person::extra_fields)
                               .empty_document_as_mapping();
  return spec;
}

const core::Record<Snippet>& Snippet::record_spec() {
  // The catch-all stands before `starred` on purpose: undeclared members are written at the place
  // where it is declared.
  static const auto spec = core::Record<Snippet>("Snippet")
                               .required("name", &Snippet::name)
                               .field("categories", &Snippet::categories)
                               .catch_all(&Snippet::extra)
                               .field("starred", &Snippet::starred);
  return spec;
}

const core::Record<Specialty>& Specialty::record_spec() {
  // The stored keys are camel case and differ from the member names, so a key `is_primary` in the
  // input would land in `extra`.
  static const auto spec = core::Record<Specialty>("Specialty")
                               .required("name", &Specialty::name)
                               .field("isPrimary", &Specialty::is_primary)
                               .only_when_true()
                               .field("systemPrompt", &Specialty::system_prompt)
                               .omit_when_absent()
                               .catch_all(&Specialty::extra);
  return spec;
}

const core::Record<Contact>& Contact::record_spec() {
  static const auto spec =
      core::Record<Contact>("Contact").field("email", &Contact::email).field("phone", &Contact::phone);
  return spec;
}

const core::Record<Company>& Company::record_spec() {
  // Without an Absent argument, unset optionals are written as null.
  static const auto spec = core::Record<Company>("Company")
                               .required("name", &Company::name)
                               .field("organization_type", &Company::organization_type)
                               .field("contact", &Company::contact);
  return spec;
}

}  // namespace mv::test
