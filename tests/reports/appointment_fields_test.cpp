/*
 * Checks that reading a report's front matter line by line gives the same five fields as the full
 * YAML parser. A table of front matters goes through the parser, whose result is the reference,
 * through appointment_fields_of_yaml, and through the line reader alone, which returns no value
 * where it leaves the text to the parser. Results are compared as text, so a mismatch shows which
 * field differs. A second check holds the line reader's field list against the record's own
 * description, by key, type and order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/record.h"
#include "modules/reports/appointment_fields.h"

using namespace mv::reports;

namespace {

// The reference side of the comparison: the parser reads the whole record and five fields are
// copied out by position. Three of them are optional text, so swapping two would still compile;
// the order here must follow the members of AppointmentFields.
AppointmentFields parsed_fields(std::string_view yaml) {
  ReportFrontmatter fm = report_frontmatter_of_yaml(yaml);
  return {fm.status, fm.type, fm.title, fm.appointment_datetime, fm.created_at};
}

// Quotes keep a present text apart from an absent one: `appointment_datetime: ''` shows as appt=''
// while `appointment_datetime: ~` shows as appt=-.
std::string shown(const AppointmentFields& f) {
  auto opt = [](const std::optional<std::string>& s) { return s ? "'" + *s + "'" : std::string("-"); };
  return "status=" + (f.status ? std::string(mv::core::enum_text(*f.status)) : "-") + " type=" + opt(f.type) +
         " title=" + opt(f.title) + " appt=" + opt(f.appointment_datetime) +
         " created=" + (f.created_at ? std::to_string(*f.created_at) : "-");
}

struct Case {
  // A C string, so a zero byte inside a case would cut its text short there.
  const char* yaml;
  // True also where the record refuses the front matter: the line reader then answers with all
  // fields absent, as for `status: failed` given twice. The same duplicate followed by
  // `work_resumption: {}` is false, so a refusal does not settle the matter while a later line
  // still needs the parser.
  bool flat;  // read by the line reader, not left to the parser
};

// Each front matter reads the same through the line reader as through the parser; those the line
// reader takes are read without the parser.
const Case kCases[] = {
    // The generated reports' forms.
    {"id: report_1\ntype: consultation\ntitle: Spreekuur 2021-05-11\nepisode: '2021-05-11 hart'\n"
     "created_at: 1620003600\ndate_formatted: 2021-05-11 08:00\nappointment_datetime: 2021-05-25 08:00\n"
     "work_capacity_parsed_at: '2021-05-11T10:00:00Z'\n",
     true},
    {"type: consultation\r\ncreated_at: 5\r\n\r\ntitle: T  \r\n", true},
    {"title: 'it''s: # here'\nstatus: 'ready_for_review'\n", true},
    {"title: \"a: b # c\"\ntype: \"consultation\"   \n", true},
    {"title:\nappointment_datetime: ~\ntype: null\nerror: NULL\n", true},
    {"title: 'null'\nappointment_datetime: ''\ntype: \"~\"\n", true},
    {"title: a'b\"c:d#e [f] {g}, h\nnote: x -y ?z\n", true},
    {"title: K\xC3\xBC"
     "bra \xE2\x80\x93 \xC3\xA9\xC3\xA9n \xF0\x9F\x98\x80\n",
     true},
    {"title: 2024-05-01\ntype: 123\nappointment_datetime: true\n", true},
    {"created_at: 0x10\n", true},
    {"", true},
    {"\n\n", true},
    // Front matters the record refuses: every field absent.
    {"status: done\ntype: consultation\n", true},
    {"status: failed\nstatus: failed\n", true},
    {"title: a\ntitle:\n", true},
    {"created_at: '5'\ntype: consultation\n", true},
    {"created_at: 1.5\ntype: consultation\n", true},
    {"created_at: true\ntype: consultation\n", true},
    {"created_at: 99999999999999999999\ntype: consultation\n", true},
    {"created_at: 340282366920938463463374607431768211456\ntype: consultation\n", true},
    // Left to the parser.
    {"created_at: -1\ntype: consultation\n", false},
    {"type: consultation\nhours_limitation:\n  applies: true\n", false},
    {"type: consultation\nlimitations: []\n", false},
    {"# a comment\ntype: consultation\n", false},
    {"type: consultation # a comment\n", false},
    {"title: a\n  b\ntype: consultation\n", false},
    {"title: |\n  x\ntype: consultation\n", false},
    {"title: >\n  x\n", false},
    {"title: [a]\ntype: consultation\n", false},
    {"title: {a: 1}\n", false},
    {"title: !!str 5\ntype: consultation\n", false},
    {"title: &a x\ntype: *a\n", false},
    {"title: a: b\ntype: consultation\n", false},
    {"title: a:\ntype: consultation\n", false},
    {"title:\tx\ntype: consultation\n", false},
    {"title: a\tb\ntype: consultation\n", false},
    {"title: \"T\\t1\"\ntype: consultation\n", false},
    {"title: 'abc\ntype: consultation\n", false},
    {"title: 'a' b\ntype: consultation\n", false},
    {"my key: x\ntype: consultation\n", false},
    {"a-b: x\ntype: consultation\n", false},
    {"type:consultation\n", false},
    {"- a\n", false},
    {"? a\n: b\n", false},
    {"type: consultation\n...\n", false},
    {"type: consultation\n--- x\n", false},
    {"title: a\xC2\x85"
     "b\ntype: consultation\n",
     false},
    {"title: a\xE2\x80\xA8"
     "b\ntype: consultation\n",
     false},
    {"title: \xEF\xBB\xBFx\ntype: consultation\n", false},
    {"title: a\rb\ntype: consultation\n", false},
    {"title: a\x01"
     "b\ntype: consultation\n",
     false},
    {"title: a\x7F"
     "b\ntype: consultation\n",
     false},
    {" type: consultation\n", false},
    {"status: failed\nstatus: failed\nwork_resumption: {}\n", false},
};

}  // namespace

TEST(AppointmentFields, LineReaderAgreesWithTheParser) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.yaml);
    AppointmentFields expected = parsed_fields(c.yaml);
    // Checked for both kinds of case: a text that the line reader declines must still come out as
    // the parser has it.
    EXPECT_EQ(shown(appointment_fields_of_yaml(c.yaml)), shown(expected));
    // No value means "left to the parser", which differs from a value whose fields are all absent.
    // The ASSERT below ends the whole test at the first wrong answer, so the cases after it are
    // not run.
    auto flat = read_flat_appointment_fields(c.yaml);
    ASSERT_EQ(flat.has_value(), c.flat);
    if (flat) {
      EXPECT_EQ(shown(*flat), shown(expected));
    }
  }
  // The cases show something besides all-absent fields.
  EXPECT_EQ(shown(*read_flat_appointment_fields(kCases[2].yaml)),
            "status=ready_for_review type=- title='it's: # here' appt=- created=-");
  // Cases are picked by position, so a case inserted before index 9 shifts this lookup. It also
  // shows that a hexadecimal number is read by value: 0x10 gives 16.
  EXPECT_EQ(shown(*read_flat_appointment_fields(kCases[9].yaml)), "status=- type=- title=- appt=- created=16");
}

// The line reader knows every field of the record and passes over every other key, as the
// record does: a field added to the record must be added to the reader too.
TEST(AppointmentFields, ReaderKnowsEveryFieldOfTheRecord) {
  // The expected fields come from the record's own description, not from a list kept here, so a
  // field added to ReportFrontmatter enters the comparison by itself.
  mv::core::TypeCatalog catalog;
  catalog.describe<ReportFrontmatter>();
  const auto& records = catalog.records();
  auto it = std::find_if(records.begin(), records.end(), [](const auto& r) { return r.name == "ReportFrontmatter"; });
  ASSERT_NE(it, records.end());
  EXPECT_FALSE(it->catch_all);
  std::vector<std::string> record, reader;
  for (const auto& f : it->fields) {
    // With no required field, a front matter that lacks a key still reads, and the line reader
    // needs no check for missing keys.
    EXPECT_FALSE(f.required) << f.key;
    record.push_back(f.key + " " + f.type);
  }
  for (const auto& f : flat_report_fields()) {
    // Only three kinds are turned into a type name. For another kind the text stays empty and the
    // record's type is used below, so there the comparison covers the key and its place but not
    // the type.
    std::string kind = f.kind == FlatFieldKind::Text       ? "optional<string>"
                       : f.kind == FlatFieldKind::Status   ? "optional<enum<ReportStatus>>"
                       : f.kind == FlatFieldKind::Unsigned ? "optional<u64>"
                                                           : "";
    // Looked up by key because the fallback needs the record's type; a key unknown to the record
    // stops the test here.
    auto in_record = std::find_if(it->fields.begin(), it->fields.end(), [&](const auto& r) { return r.key == f.key; });
    ASSERT_NE(in_record, it->fields.end()) << f.key;
    reader.push_back(std::string(f.key) + " " + (kind.empty() ? in_record->type : kind));
  }
  // Comparing whole lists also catches what the lookup cannot: a record field that the reader
  // lacks, or the same fields in another order.
  EXPECT_EQ(reader, record);
}
