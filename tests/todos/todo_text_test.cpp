/*
 * Checks the text functions behind the to-do commands on plain strings, without a vault or files.
 * Most tests are tables of input and expected result, and a failure prints the case. Together they
 * pin one reading of the to-do format: how headings are sorted into kinds, which lines are open
 * items, how far a section reaches, and where new lines go. Counting and collecting follow the
 * same section rule, in which a level 4 heading does not end a referral section and a level 3 one
 * does.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "modules/todos/todo_text.h"

namespace mv::todos {
namespace {

TEST(TodoText, SectionKinds) {
  const std::pair<const char*, TodoSectionKind> cases[] = {
      {"Referrals", TodoSectionKind::Referrals}, {"Open referral letters", TodoSectionKind::Referrals},
      {"REFERRALS", TodoSectionKind::Referrals}, {"Referral todo", TodoSectionKind::Referrals},
      {"Taken", TodoSectionKind::Todos},         {"TODO list", TodoSectionKind::Todos},
      {"TODO's", TodoSectionKind::Todos},        {"Doorverwijzing", TodoSectionKind::Other},
      {"Notes", TodoSectionKind::Other},
  };
  for (const auto& [text, kind] : cases) EXPECT_EQ(todo_section_kind(text), kind) << text;
}

TEST(TodoText, DisplayNames) {
  EXPECT_EQ(todo_display_name("Anna Berg (1980-01-01)"), "Anna Berg");
  EXPECT_EQ(todo_display_name("Anna Berg"), "Anna Berg");
  // The name is cut at the first " (", not the last, so a nickname in brackets takes the rest of
  // the name with it, and a name that starts that way becomes empty.
  EXPECT_EQ(todo_display_name("A (1) (2)"), "A");
  EXPECT_EQ(todo_display_name("Anna (Ann) Berg (1980-01-01)"), "Anna");
  EXPECT_EQ(todo_display_name(" (x)"), "");
  EXPECT_EQ(todo_display_name("Bakker, A. (1980-03-14)"), "Bakker, A.");
}

TEST(TodoText, CountsOpenItemsBySection) {
  struct Case {
    const char* name;
    std::string text;
    std::uint32_t todos;
    std::uint32_t referrals;
  };
  // In the first case a and d are to-dos, since an item under no heading or an ordinary one counts
  // as such, while b and c are referrals and e is ticked. Among the item forms, the bare box, the
  // box without a space after it and the indented one count; "-[ ]" and "* [ ]" do not.
  const Case cases[] = {
      {"sections", "- [ ] a\n## Referrals\n- [ ] b\n#### Detail\n- [ ] c\n## Notes\n- [ ] d\n- [x] e\n", 2, 2},
      {"level 3 other heading ends referrals", "## Referrals\n- [ ] b\n### Details\n- [ ] c\n", 1, 1},
      {"no heading", "- [ ] a\n- [ ] b\n", 2, 0},
      {"item forms", "- [ ]\n- [ ]Call\n- [x] Call\n- [X] Call\n-[ ] Call\n   - [ ] Call\n* [ ] Call\n", 3, 0},
      {"todo heading ends referrals", "# REFERRALS\n- [ ] r\n## Taken\n- [ ] t\n## TODO\n- [ ] u\n", 2, 1},
      {"other heading ends referrals", "## Referrals\n- [ ] r\n# Doorverwijzing\n- [ ] t\n", 1, 1},
      {"crlf", "- [ ] a\r\n## Referrals\r\n- [ ] b\r\n", 1, 1},
      {"empty", "", 0, 0},
  };
  for (const auto& c : cases) {
    // The flag picks the side: false counts items outside referral sections, true the ones inside.
    EXPECT_EQ(count_open_todo_lines(c.text, false), c.todos) << c.name;
    EXPECT_EQ(count_open_todo_lines(c.text, true), c.referrals) << c.name;
  }
}

TEST(TodoText, ExtractsReportTodosOnlyUnderTodoHeadings) {
  struct Case {
    const char* name;
    std::string report;
    std::vector<std::string> todos;
  };
  const Case cases[] = {
      {"todo section", "## Todo\n- [ ] Book follow-up\n-  [ ] no\n- [ ]Call\n- [ ] \n- [x] done\n", {"Book follow-up"}},
      {"sub-heading ends it", "## Todo\n### Details\n- [ ] Book follow-up\n", {}},
      {"referrals", "## Referrals\n- [ ] Refer\n", {}},
      {"above first heading", "- [ ] Early\n## Todo\n  - [ ]   Late  \n", {"Late"}},
      {"taken", "# Taken\n- [ ] Eén\r\n", {"E\xc3\xa9n"}},
  };
  for (const auto& c : cases) EXPECT_EQ(extract_report_todos(c.report), c.todos) << c.name;
}

TEST(TodoText, CollectsItemsWithDatesAndReferralFlags) {
  // A dated heading gives its date to the items below it, through undated headings of level 3,
  // until an undated level 2 heading clears it. The level 4 heading sets a new date but leaves the
  // referral section open; the level 3 one after it ends the section.
  const std::string text =
      "- [ ] top\n"
      "## 2024-05-01 - Consultation\n"
      "- [ ] Call GP *(from: A)* *(from: B)*\n"
      "### Notes\n"
      "- [ ]   Spaced *(from: X / Y / Z.md)*  \n"
      "## Referrals\n"
      "#### 2024-06-02 - Follow up\n"
      "- [ ]\n"
      "### 2024-07-01 - Level three ends the section\n"
      "- [ ] dated\n"
      "## Notes\n"
      "- [ ] undated\n"
      "## 2024-13-45 odd\n"
      "- [ ] odd date\n"
      "## 2024-5-1\n"
      "- [ ] not a date\n";
  const auto items = collect_open_todo_items(text, "Anna Berg (1980-01-01)", "Anna Berg");
  struct Want {
    const char* line;
    const char* text;
    const char* date;
    bool referral;
  };
  // Only the last source note is cut from the text, while "line" keeps both. A date needs the
  // digit pattern but no real month or day: 2024-13-45 is taken and 2024-5-1 is not.
  const Want want[] = {
      {"- [ ] top", "top", nullptr, false},
      {"- [ ] Call GP *(from: A)* *(from: B)*", "Call GP *(from: A)*", "2024-05-01", false},
      {"- [ ]   Spaced *(from: X / Y / Z.md)*", "Spaced", "2024-05-01", false},
      {"- [ ]", "", "2024-06-02", true},
      {"- [ ] dated", "dated", "2024-07-01", false},
      {"- [ ] undated", "undated", nullptr, false},
      {"- [ ] odd date", "odd date", "2024-13-45", false},
      {"- [ ] not a date", "not a date", nullptr, false},
  };
  // Has to stop the test on a mismatch, because the loop uses the same index for both lists.
  ASSERT_EQ(items.size(), std::size(want));
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].line, want[i].line) << i;
    EXPECT_EQ(items[i].text, want[i].text) << i;
    EXPECT_EQ(items[i].date.has_value(), want[i].date != nullptr) << i;
    // Both sides are checked before use: a mismatch was reported just above, and neither a null
    // pointer nor an empty optional may be read.
    if (want[i].date && items[i].date) {
      EXPECT_EQ(*items[i].date, want[i].date) << i;
    }
    EXPECT_EQ(items[i].is_referral, want[i].referral) << i;
    EXPECT_EQ(items[i].patient_folder, "Anna Berg (1980-01-01)");
    EXPECT_EQ(items[i].patient_name, "Anna Berg");
  }
  const nlohmann::json j = mv::core::to_json_value(items[0]);
  // The JSON library keeps object keys sorted, so the dumped text is predictable. A missing date
  // is written as null, not left out.
  EXPECT_EQ(j.dump(),
            R"j({"date":null,"isReferral":false,"line":"- [ ] top","patientFolder":"Anna Berg (1980-01-01)",)j"
            R"j("patientName":"Anna Berg","text":"top"})j");
}

TEST(TodoText, QuickNoteInsertion) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  // The note goes to the end of its section, right before the next heading and so after any blank
  // lines there. Without a heading that is exactly "Quick notes", in whatever case, a new section
  // is added at the end and replaces trailing blank lines. The name is used only for blank text,
  // which gets a title, and CRLF becomes LF.
  const Case cases[] = {
      {"empty", "", "# Todos - Anna Berg\n\n## Quick notes\n- [ ] new\n"},
      {"blank", " \n\t\n", "# Todos - Anna Berg\n\n## Quick notes\n- [ ] new\n"},
      {"before next heading after blank line", "# Todos - Anna\n\n## Quick notes\n- [ ] a\n\n## Referrals\n- [ ] r\n",
       "# Todos - Anna\n\n## Quick notes\n- [ ] a\n\n- [ ] new\n## Referrals\n- [ ] r\n"},
      {"upper case heading", "## QUICK NOTES\n- [ ] a", "## QUICK NOTES\n- [ ] a\n- [ ] new\n"},
      {"not the quick notes heading", "## Quick notes (old)\n- [ ] a\n",
       "## Quick notes (old)\n- [ ] a\n\n## Quick notes\n- [ ] new\n"},
      {"no heading", "Some notes\n\n", "Some notes\n\n## Quick notes\n- [ ] new\n"},
      {"trailing blank lines replaced", "Line\n\n\n", "Line\n\n## Quick notes\n- [ ] new\n"},
      {"crlf rewritten", "# T\r\n## Quick notes\r\n- [ ] a\r\n## Next\r\n",
       "# T\n## Quick notes\n- [ ] a\n- [ ] new\n## Next\n"},
      {"blank lines kept at end", "## Quick notes\n- [ ] a\n\n\n", "## Quick notes\n- [ ] a\n\n\n- [ ] new\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(insert_quick_note(c.before, "- [ ] new", "Anna Berg"), c.after) << c.name;
}

TEST(TodoText, ReferralInsertion) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  // An existing referral section gets the item at its end. Otherwise the section goes under a
  // level 1 title: a blank line already there moves below the new section, and if there is none,
  // one is put above it. Text without such a title gets the section at its end.
  const Case cases[] = {
      {"title then blank line", "# Todos - Anna\n\n## Quick notes\n- [ ] a\n",
       "# Todos - Anna\n## Referrals\n- [ ] ref\n\n## Quick notes\n- [ ] a\n"},
      {"title then heading", "# Todos - Anna\n## Quick notes\n- [ ] a\n",
       "# Todos - Anna\n\n## Referrals\n- [ ] ref\n## Quick notes\n- [ ] a\n"},
      {"title only", "# Todos - Anna", "# Todos - Anna\n\n## Referrals\n- [ ] ref\n"},
      {"no space after hash", "#Todos\n", "#Todos\n\n## Referrals\n- [ ] ref\n"},
      {"level two is no title", "## Todos\n", "## Todos\n\n## Referrals\n- [ ] ref\n"},
      {"notes only", "Notes only\n", "Notes only\n\n## Referrals\n- [ ] ref\n"},
      {"empty", "", "# Todos - Anna\n\n## Referrals\n- [ ] ref\n"},
      {"last section", "# Todos - A\n\n## Referrals\n- [ ] r\n", "# Todos - A\n\n## Referrals\n- [ ] r\n- [ ] ref\n"},
      {"existing section before others", "## Open referrals\n- [ ] r\n\n## Quick notes\n",
       "## Open referrals\n- [ ] r\n\n- [ ] ref\n## Quick notes\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(insert_referral(c.before, "- [ ] ref", "Anna"), c.after) << c.name;
}

TEST(TodoText, ItemLines) {
  EXPECT_EQ(todo_item_line("Call the employer", "Intake report"), "- [ ] Call the employer *(from: Intake report)*");
  EXPECT_EQ(todo_item_line("Call", std::nullopt), "- [ ] Call");
}

}  // namespace
}  // namespace mv::todos
