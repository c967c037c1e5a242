// Person commands through the command table, over a small vault that also holds older
// person.json / patient.json folders.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "support/command_call.h"
#include "support/temp_dir.h"

namespace mv::person {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::call;

// Runs the person commands by name with JSON arguments and checks each answer together with the
// files left in a temporary vault. The tests carry state from one call to the next through those
// files, so the order of calls matters. Creating makes a folder and its record, reading may store
// a missing id or convert an older file, saving replaces the record after comparing it with what
// the editor had opened, and listings walk the folders of the vault. Commands fail with a typed
// error, while arguments that cannot be read give an error without a type.
TEST(CreatePatient, MakesFolderRecordAndSpecialtyFolders) {
  test::TempDir t;
  // This folder does not exist yet, so the first create also has to make the vault folder itself.
  const std::string vp = (t / "vault").string();
  auto r = call("create_patient", {{"name", " Sam Example "},
                                   {"dateOfBirth", "1980-01-02 "},
                                   {"companyName", " Acme "},
                                   {"department", "Sales"},
                                   {"bigRegistration", ""},
                                   {"vaultPath", vp}});
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(r.value, "Sam Example (1980-01-02)");
  EXPECT_TRUE(fs::is_directory(t / "vault/Sam Example (1980-01-02)/Occupational Medicine"));
  EXPECT_TRUE(fs::is_directory(t / "vault/Sam Example (1980-01-02)/Lab"));
  auto md = call("get_patient_metadata", {{"patient", "Sam Example (1980-01-02)"}, {"vaultPath", vp}});
  ASSERT_TRUE(md.ok) << md.value;
  EXPECT_EQ(md.value["name"], "Sam Example");
  EXPECT_EQ(md.value["date_of_birth"], "1980-01-02");
  // The id is generated, so only its length can be checked.
  EXPECT_EQ(md.value["person_id"].get<std::string>().size(), 36u);
  EXPECT_EQ(md.value["person_roles"], json({"client"}));
  EXPECT_EQ(md.value["big_registration"], "");
  // Name and date of birth are stored trimmed, but the company name is kept as sent, spaces
  // included.
  EXPECT_EQ(md.value["companies"][0]["name"], " Acme ");
  EXPECT_EQ(md.value["companies"][0]["department"], "Sales");
  EXPECT_EQ(md.value["companies"][0]["relationship"], "employed");

  struct Case {
    json args;
    std::string message;
  };
  // The first case has two faults and must report the name, so the name is checked ahead of the
  // vault path. The slashes in 02/01/1980 would split the folder name into several folders. The
  // last case depends on the create above having taken that name.
  const Case cases[] = {
      {{{"name", " "}, {"dateOfBirth", "x"}, {"vaultPath", "../bad"}}, "Patient name cannot be empty"},
      {{{"name", "A"}, {"dateOfBirth", ""}}, "Date of birth cannot be empty"},
      {{{"name", "A"}, {"dateOfBirth", "02/01/1980"}, {"vaultPath", vp}},
       "Patient folder name contains invalid path characters"},
      {{{"name", "Sam Example"}, {"dateOfBirth", "1980-01-02"}, {"vaultPath", vp}},
       "Patient folder 'Sam Example (1980-01-02)' already exists"},
  };
  for (const auto& c : cases) {
    auto e = call("create_patient", c.args);
    EXPECT_EQ(e.type(), "ValidationError") << c.args;
    EXPECT_EQ(e.message(), c.message);
  }

  // A company name of spaces makes no link, and the department sent with it is dropped. The
  // explicit empty role list is stored as it is; the call above sent none and got client.
  r = call("create_patient", {{"name", "Pro"},
                              {"dateOfBirth", "1970"},
                              {"companyName", "  "},
                              {"department", "x"},
                              {"personRoles", json::array()},
                              {"vaultPath", vp}});
  ASSERT_TRUE(r.ok);
  md = call("get_patient_metadata", {{"patient", "Pro (1970)"}, {"vaultPath", vp}});
  EXPECT_EQ(md.value["companies"], json::array());
  EXPECT_EQ(md.value["person_roles"], json::array());
}

TEST(CreatePrivateConsultation, NumbersTakenNames) {
  test::TempDir t;
  const std::string vp = t.path().string();
  std::vector<std::string> names;
  // The same appointment is booked three times. A taken name is not refused, as in create_patient,
  // but numbered: the first folder keeps the plain name and the next ones get (2) and (3).
  for (int i = 0; i < 3; ++i) {
    auto r = call("create_private_consultation",
                  {{"appointmentDatetime", "2024-05-03T14:30"}, {"sex", " F"}, {"age", 41}, {"vaultPath", vp}});
    ASSERT_TRUE(r.ok) << r.value;
    names.push_back(r.value);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Private 2024-05-03 1430", "Private 2024-05-03 1430 (2)",
                                             "Private 2024-05-03 1430 (3)"}));
  auto md = call("get_patient_metadata", {{"patient", names[1]}, {"vaultPath", vp}});
  // The record is named after the folder, number included. An empty date of birth is allowed here,
  // though create_patient refuses it, and the sex argument is stored under gender with its leading
  // space.
  EXPECT_EQ(md.value["name"], names[1]);
  EXPECT_EQ(md.value["date_of_birth"], "");
  EXPECT_EQ(md.value["gender"], " F");
  EXPECT_EQ(md.value["age"], 41);
  EXPECT_EQ(md.value["is_private"], true);
  EXPECT_EQ(md.value["appointment_datetime"], "2024-05-03T14:30");

  auto r = call("create_private_consultation", {{"appointmentDatetime", " "}, {"vaultPath", vp}});
  EXPECT_EQ(r.message(), "Appointment date and time are required for a private consultation");
  r = call("create_private_consultation", {{"appointmentDatetime", "2024/05/03"}, {"vaultPath", vp}});
  EXPECT_EQ(r.message(), "Private consultation folder name contains invalid path characters");
  // A negative age fails while the arguments are read, so the error has no type, and its message
  // names the argument and the command.
  r = call("create_private_consultation", {{"appointmentDatetime", "x"}, {"age", -1}, {"vaultPath", vp}});
  EXPECT_EQ(r.type(), "");
  EXPECT_TRUE(r.message().starts_with("invalid args `age` for command `create_private_consultation`")) << r.message();
}

TEST(PersonRecordCommands, MetadataReadSaveAndLink) {
  test::TempDir t;
  const std::string vp = t.path().string();
  fs::create_directories(t / "Sam Example (1980-01-02)");

  // A folder without a record: the folder-name record, not stored, a new id each time.
  auto a = call("get_patient_metadata", {{"patient", "Sam Example (1980-01-02)"}, {"vaultPath", vp}});
  auto b = call("get_patient_metadata", {{"patient", "Sam Example (1980-01-02)"}, {"vaultPath", vp}});
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_EQ(a.value["name"], "Sam Example");
  // A record built from the folder name has no roles, whereas a stored record that leaves them out
  // gets client, as "New (1)" shows below.
  EXPECT_EQ(a.value["person_roles"], json::array());
  EXPECT_NE(a.value["person_id"], b.value["person_id"]);
  EXPECT_TRUE(fs::is_empty(t / "Sam Example (1980-01-02)"));

  // A stored record without id gets one, stored once.
  t.write("NoId/person.md", "---\nname: N\ndate_of_birth: d\n---\n\n");
  // The first read generates the id and writes it to person.md. If it were not written, the second
  // read would make up another one and the two would differ.
  auto first = call("get_patient_metadata", {{"patient", "NoId"}, {"vaultPath", vp}});
  auto second = call("get_patient_metadata", {{"patient", "NoId"}, {"vaultPath", vp}});
  EXPECT_EQ(first.value["person_id"], second.value["person_id"]);

  // Save replaces whole; the refused record changes nothing.
  auto saved = call(
      "save_patient_metadata",
      {{"patient", "New (1)"}, {"metadata", {{"name", "N"}, {"date_of_birth", "1"}, {"x", 1}}}, {"vaultPath", vp}});
  ASSERT_TRUE(saved.ok) << saved.value;
  auto md = call("get_patient_metadata", {{"patient", "New (1)"}, {"vaultPath", vp}});
  EXPECT_EQ(md.value["person_roles"], json({"client"}));
  EXPECT_EQ(md.value["x"], 1);
  // The record is read as part of the arguments, so the reader's message arrives behind the name
  // of the argument and the command.
  auto refused =
      call("save_patient_metadata", {{"patient", "New (1)"}, {"metadata", {{"name", "N"}}}, {"vaultPath", vp}});
  EXPECT_EQ(refused.message(),
            "invalid args `metadata` for command `save_patient_metadata`: missing field `date_of_birth`");

  // Linking renews the first matching link, else appends.
  t.write("L/person.md",
          "---\nname: L\ndate_of_birth: d\ncompanies:\n- name: Acme\n  department: Sales\n  start_date: 2020-01-01\n"
          "  end_date: 2023-05-01\n  active: false\n  relationship: employed\n- name: Acme\n---\n\n");
  ASSERT_TRUE(call("link_patient_to_company", {{"patient", "L"}, {"companyName", "Acme"}, {"vaultPath", vp}}).ok);
  md = call("get_patient_metadata", {{"patient", "L"}, {"vaultPath", vp}});
  // Renewing makes the link active and clears its end date. The department is cleared too, since
  // the call gave none, while the stored start date stays. The keys are alphabetical here because
  // the test's json type sorts them.
  EXPECT_EQ(
      md.value["companies"][0].dump(),
      R"({"active":true,"department":null,"end_date":null,"name":"Acme","relationship":"employed","start_date":"2020-01-01"})");
  // Company names are compared with their case, so "acme" matches neither link and becomes the
  // third.
  ASSERT_TRUE(
      call("link_patient_to_company",
           {{"patient", "L"}, {"companyName", "acme"}, {"department", "D"}, {"startDate", "2024"}, {"vaultPath", vp}})
          .ok);
  md = call("get_patient_metadata", {{"patient", "L"}, {"vaultPath", vp}});
  ASSERT_EQ(md.value["companies"].size(), 3u);
  EXPECT_EQ(md.value["companies"][2]["name"], "acme");
  EXPECT_EQ(md.value["companies"][2]["start_date"], "2024");

  // As a folder name, ".." would lead out of the vault. Both commands get the same arguments,
  // although reading does without a companyName elsewhere.
  for (const char* cmd : {"get_patient_metadata", "link_patient_to_company"}) {
    auto e = call(cmd, {{"patient", ".."}, {"companyName", "x"}, {"vaultPath", vp}});
    EXPECT_EQ(e.message(), "Patient name contains invalid path characters") << cmd;
  }
}

TEST(PersonRecordCommands, ReadWithoutWritingAndStaleSaves) {
  test::TempDir t;
  const std::string vp = t.path().string();
  // The record has no person_id, so a read will try to store one. The hours are written as 40.0
  // for the comparison of numbers further down.
  const std::string stored = "---\nname: Ann\ndate_of_birth: d\nwork_hours_per_week: 40.0\n---\n\nNotes\n";
  t.write("Ann/person.md", stored);
  // The new id cannot be stored (its temporary file is blocked): the read still answers.
  fs::create_directories(t / "Ann" / "person.md.tmp" / "inner");
  auto read = call("get_patient_metadata", {{"patient", "Ann"}, {"vaultPath", vp}});
  ASSERT_TRUE(read.ok) << read.value;
  EXPECT_EQ(read.value["name"], "Ann");
  EXPECT_EQ(read.value["notes"], "Notes");
  // The answer carries an id that the file does not have yet. The save further down is what stores
  // it.
  EXPECT_EQ(read.value["person_id"].get<std::string>().size(), 36u);
  EXPECT_EQ(test::read_file(t / "Ann/person.md"), stored);
  fs::remove_all(t / "Ann" / "person.md.tmp");
  // Likewise a legacy record that cannot be stored as person.md yet: answered, left as it was.
  t.write("Old/person.json", R"({"name":"Old","date_of_birth":"d","person_id":"p-1"})");
  fs::create_directories(t / "Old" / "person.md.tmp");
  auto legacy = call("get_patient_metadata", {{"patient", "Old"}, {"vaultPath", vp}});
  ASSERT_TRUE(legacy.ok) << legacy.value;
  EXPECT_EQ(legacy.value["person_id"], "p-1");
  // The older file may go only once person.md has been written, as until then it is the only copy.
  EXPECT_TRUE(fs::exists(t / "Old/person.json"));

  // Two editors opened the same record, as the page holds it (40.0 reads back as 40).
  json opened = read.value;
  // The comparison has to go by value: if 40 and 40.0 counted as different, a record sent back by
  // the page would look changed elsewhere and could not be saved.
  opened["work_hours_per_week"] = 40;
  json first = opened;
  first["notes"] = "First editor";
  json second = opened;
  second["job_title"] = "Second editor";
  // The opened record has the id made up by the read, while the file still has none. That
  // difference must not count as a change by someone else, and the save has to store this same id.
  auto saved = call("save_patient_metadata",
                    {{"patient", "Ann"}, {"metadata", first}, {"openedMetadata", opened}, {"vaultPath", vp}});
  ASSERT_TRUE(saved.ok) << saved.value;
  const std::string after_first = test::read_file(t / "Ann/person.md");
  EXPECT_NE(after_first.find(read.value["person_id"].get<std::string>()), std::string::npos) << after_first;
  // The two edits touch different fields, but nothing is merged. The second record still holds the
  // old notes, so saving it whole would wipe out "First editor".
  auto refused = call("save_patient_metadata",
                      {{"patient", "Ann"}, {"metadata", second}, {"openedMetadata", opened}, {"vaultPath", vp}});
  EXPECT_EQ(refused.type(), "ValidationError");
  EXPECT_EQ(refused.message(), "This record was changed elsewhere since you opened it. Reopen it to see the changes.");
  EXPECT_EQ(test::read_file(t / "Ann/person.md"), after_first);

  // Reopened, the second editor saves; a caller that sends no opened record saves as before.
  auto reopened = call("get_patient_metadata", {{"patient", "Ann"}, {"vaultPath", vp}});
  // The edit is made again on the fresh record, because the earlier copy would put the old notes
  // back.
  second = reopened.value;
  second["job_title"] = "Second editor";
  EXPECT_TRUE(call("save_patient_metadata",
                   {{"patient", "Ann"}, {"metadata", second}, {"openedMetadata", reopened.value}, {"vaultPath", vp}})
                  .ok);
  // Without openedMetadata nothing is compared, so this older copy is accepted although the stored
  // record has moved on since.
  EXPECT_TRUE(call("save_patient_metadata", {{"patient", "Ann"}, {"metadata", first}, {"vaultPath", vp}}).ok);
}

// An editor left open while its person was removed (here or by another copy), or opened on a row
// shown before the removal, saves nothing and brings nobody back. A folder that never had a record
// is saved into from the record built from its name, as before.
TEST(PersonRecord, ASaveNeverBringsBackARemovedPerson) {
  test::TempDir t;
  const std::string vp = t.path().string();
  // Sends the opened record in two roles: edited, as the new content, and untouched, as the state
  // the editor started from.
  const auto save = [&](const std::string& patient, const json& opened) {
    json metadata = opened;
    metadata["job_title"] = "Edited";
    return call("save_patient_metadata",
                {{"patient", patient}, {"metadata", metadata}, {"openedMetadata", opened}, {"vaultPath", vp}});
  };
  const std::string removed = "This person was removed from the vault since you opened the record. Nothing was saved.";
  t.write("Ann (1980-01-02)/person.md", "---\nperson_id: p-1\nname: Ann\ndate_of_birth: 1980-01-02\n---\n\n");
  const json opened = call("get_patient_metadata", {{"patient", "Ann (1980-01-02)"}, {"vaultPath", vp}}).value;

  // The record alone is gone: the folder stays as it is.
  fs::remove(t / "Ann (1980-01-02)/person.md");
  // The folder is present but empty, just like Bo's further down. What differs is the opened
  // record, which came from a stored file here and from the folder name there, so the answer has
  // to depend on it.
  auto r = save("Ann (1980-01-02)", opened);
  EXPECT_EQ(r.type(), "ValidationError");
  EXPECT_EQ(r.message(), removed);
  EXPECT_TRUE(fs::is_empty(t / "Ann (1980-01-02)"));

  // The whole folder is gone: whatever the editor had opened, nothing is created.
  fs::remove_all(t / "Ann (1980-01-02)");
  // Reading answers even for a folder that is gone, with a record built from the name, so an
  // editor can hold such a record.
  const json from_name = call("get_patient_metadata", {{"patient", "Ann (1980-01-02)"}, {"vaultPath", vp}}).value;
  // With the folder gone, the record built from the name is refused too, although the same kind of
  // record is accepted for Bo, whose folder exists.
  for (const json& o : {opened, from_name}) {
    r = save("Ann (1980-01-02)", o);
    EXPECT_EQ(r.message(), removed) << o;
    EXPECT_FALSE(fs::exists(t / "Ann (1980-01-02)"));
  }

  // A folder without a person file, opened as the record built from its name, is saved into.
  fs::create_directories(t / "Bo (1990-03-04)");
  const json blank = call("get_patient_metadata", {{"patient", "Bo (1990-03-04)"}, {"vaultPath", vp}}).value;
  r = save("Bo (1990-03-04)", blank);
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_NE(test::read_file(t / "Bo (1990-03-04)/person.md").find("job_title: Edited"), std::string::npos);
}

TEST(PersonListings, SummariesDuplicatesAndCompanies) {
  test::TempDir t;
  const std::string vp = t.path().string();
  t.write("Zoe (1)/person.md",
          "---\nname: Zoe\ndate_of_birth: '1980-05-17'\nprofessional_type: ''\nperson_roles: [professional]\n---\n\nZ "
          "notes\n");
  t.write("Anna (2)/person.md",
          "---\nname: anna\ndate_of_birth: ' 1980-05-17'\nlast_name: ' de Vries'\ncompanies:\n- name: Acme\n  active: "
          "false\n---\n\n");
  t.write("Bram (3)/person.md",
          "---\nname: Bram\ndate_of_birth: 1980-05-17\nlast_name: DE VRIES\nperson_roles: [client, professional]\n"
          "qualified_specialties: [Lab]\ncan_supervise: true\n---\n\n");
  t.write("Old (4)/person.json", R"({"name":"Éva","date_of_birth":"x","linked_organizations":["Acme"]})");
  t.write(".hidden/person.md", "---\nname: Hidden\ndate_of_birth: d\nlast_name: de vries\n---\n\n");
  t.write("_meta/person.md", "---\nname: Meta\ndate_of_birth: d\n---\n\n");
  t.write("Broken/person.md", "no front matter");
  t.write("loose.md", "x");
  fs::create_directories(t / "Empty");

  auto all = call("get_all_persons_summary", {{"vaultPath", vp}});
  ASSERT_TRUE(all.ok) << all.value;
  std::vector<std::string> order;
  for (const auto& s : all.value) order.push_back(s["folder_name"]);
  // Zoe, the one with a professional_type, even an empty one, comes first. The others follow by
  // name without regard to case: anna, Bram, Hidden, Éva. The folders _meta, Broken and Empty and
  // the loose file are passed over without failing the call, but a folder whose name starts with a
  // dot is listed.
  EXPECT_EQ(order, (std::vector<std::string>{"Zoe (1)", "Anna (2)", "Bram (3)", ".hidden", "Old (4)"}));
  EXPECT_EQ(all.value[0]["notes"], "Z notes");
  // Unset texts appear as null, can_supervise as false and the missing list as [], so the row has
  // its keys even for a sparse record. The id stays empty: the listing does not make one up, as
  // reading a single record does.
  EXPECT_EQ(
      all.value[1].dump(),
      R"js({"big_registration":null,"can_supervise":false,"folder_name":"Anna (2)","name":"anna","notes":null,"person_id":"","professional_type":null,"qualified_specialties":[]})js");
  // Listing converts an older file on the way, as a single load does, so this read changes the
  // vault.
  EXPECT_TRUE(fs::exists(t / "Old (4)/person.md"));
  EXPECT_FALSE(fs::exists(t / "Old (4)/person.json"));

  // The professional role is what counts, alone as for Zoe or beside client as for Bram. Here Bram
  // comes before Zoe, although Zoe leads the summary.
  auto pros = call("get_professionals", {{"vaultPath", vp}});
  ASSERT_TRUE(pros.ok);
  ASSERT_EQ(pros.value.size(), 2u);
  EXPECT_EQ(pros.value[0]["name"], "Bram");
  EXPECT_EQ(pros.value[1]["name"], "Zoe");

  // Last names match without regard to case or outer spaces: " DE VRIES" finds both " de Vries"
  // and "DE VRIES". The stored date is trimmed too, or Anna's, with its leading space, would be
  // missed.
  auto dup =
      call("check_duplicate_person", {{"lastName", " DE VRIES"}, {"dateOfBirth", "1980-05-17"}, {"vaultPath", vp}});
  ASSERT_TRUE(dup.ok) << dup.value;
  EXPECT_EQ(dup.value, json({"Anna (2)", "Bram (3)"}));
  // Without the exclusion Bram, when being edited, would be reported as his own duplicate. The
  // folder name identifies him.
  dup = call(
      "check_duplicate_person",
      {{"lastName", "de vries"}, {"dateOfBirth", "1980-05-17"}, {"excludePatient", "Bram (3)"}, {"vaultPath", vp}});
  EXPECT_EQ(dup.value, json({"Anna (2)"}));
  // Dates are compared as text, so the same day written in another order finds nobody.
  dup = call("check_duplicate_person", {{"lastName", "de vries"}, {"dateOfBirth", "17-05-1980"}, {"vaultPath", vp}});
  EXPECT_EQ(dup.value, json::array());
  // A blank last name, even with a vault path that does not exist, is answered with an empty list
  // and not with an error.
  dup = call("check_duplicate_person", {{"lastName", "  "}, {"dateOfBirth", "x"}, {"vaultPath", "/no/such"}});
  EXPECT_EQ(dup.value, json::array());

  // An ended link counts as well, since Anna's is inactive. Old is found through its
  // linked_organizations, which became a company when the record was converted. Unlike last names,
  // company names must match in case.
  auto acme = call("get_patients_by_company", {{"companyName", "Acme"}, {"vaultPath", vp}});
  EXPECT_EQ(acme.value, json({"Anna (2)", "Old (4)"}));
  EXPECT_EQ(call("get_patients_by_company", {{"companyName", "acme"}, {"vaultPath", vp}}).value, json::array());

  // A vault that does not exist counts as empty and must not be created by looking at it. A path
  // to a plain file is a read error, and one with ".." in it is refused as invalid.
  for (const char* cmd : {"get_all_persons_summary", "get_professionals"}) {
    EXPECT_EQ(call(cmd, {{"vaultPath", (t / "nothing").string()}}).value, json::array());
    EXPECT_FALSE(fs::exists(t / "nothing"));
    EXPECT_EQ(call(cmd, {{"vaultPath", (t / "loose.md").string()}}).type(), "FileReadError");
    EXPECT_EQ(call(cmd, {{"vaultPath", "a/../b"}}).type(), "ValidationError");
  }
}

// A record of many megabytes (a long text in the front matter, or a long body) is listed with
// every field as a short one is: the fields after the long text, and the body as its notes.
TEST(PersonListings, LargeRecordsListedWithTheirFields) {
  test::TempDir t;
  const std::string vp = t.path().string();
  std::string block, body;
  // The line contains "name:" and two quotes that are never closed. They are plain text inside a
  // block or body, but would mislead a reader that searched for keys or quotes line by line.
  const std::string line = "A line of a long text, name: not a key, 'open quote \"and more\n";
  // The loop ends once block reaches 8,388,608 bytes. The two-space indent keeps each line inside
  // the notes block, and body holds the same lines without it, so it is slightly shorter.
  while (block.size() < (std::size_t{8} << 20)) {
    block += "  " + line;
    body += line;
  }
  // The id, type and registration stand behind the long block, so they are found only if reading
  // goes on past it. The block itself is also a notes value, which must give way to the short
  // body.
  t.write("Long Front (1)/person.md",
          "---\nname: Long Front\ndate_of_birth: '1970-01-01'\nnotes: |\n" + block +
              "person_id: id-front\nprofessional_type: doctor\nbig_registration: '4567'\n---\n\nShort notes\n");
  t.write(
      "Long Body (2)/person.md",
      "---\nname: Long Body\ndate_of_birth: '1970-01-02'\nperson_id: id-body\nqualified_specialties: [Lab]\n---\n\n" +
          body);
  // The fault, an age that is not a number, comes after the long text. A reader that stopped early
  // would list this record, but it has to be left out, which is why two rows are expected and not
  // three.
  t.write("Bad Long (3)/person.md",
          "---\nname: Bad Long\ndate_of_birth: '1970-01-03'\nnotes: |\n" + block + "age: old\n---\n\n");

  auto all = call("get_all_persons_summary", {{"vaultPath", vp}});
  // The answer holds megabytes of notes, so the failure message is cut to 500 characters.
  ASSERT_TRUE(all.ok) << all.value.dump().substr(0, 500);
  ASSERT_EQ(all.value.size(), 2u);
  // Long Front, the one with a professional_type, comes first, although "Long Body" would sort
  // before it by name.
  const json& front = all.value[0];
  EXPECT_EQ(front["folder_name"], "Long Front (1)");
  EXPECT_EQ(front["person_id"], "id-front");
  EXPECT_EQ(front["professional_type"], "doctor");
  EXPECT_EQ(front["big_registration"], "4567");
  EXPECT_EQ(front["notes"], "Short notes");
  const json& long_body = all.value[1];
  EXPECT_EQ(long_body["folder_name"], "Long Body (2)");
  EXPECT_EQ(long_body["person_id"], "id-body");
  EXPECT_EQ(long_body["qualified_specialties"], json({"Lab"}));
  // Loading drops the line feed at the end of the body, so the expected text has to lose its own.
  body.pop_back();
  // EXPECT_EQ would print both long texts on a failure, while this form prints only the condition.
  EXPECT_TRUE(long_body["notes"] == body);
}

}  // namespace
}  // namespace mv::person
