/*
 * Builds a synthetic vault on disk from a shape and a seed: shared company and specialty files
 * first, then person by person the record, cases, episodes and reports. Choices come partly from
 * one random generator and partly from the loop counters, so rare cases turn up at known places.
 * The generator is shared by the whole run, so adding, dropping or moving a draw changes what
 * follows it. Files and folders go through one writer, which throws on failure and keeps the
 * totals that are returned.
 */
#include "vault_gen.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mv::bench {

namespace fs = std::filesystem;

namespace {

// splitmix64: small, fast and the same everywhere.
class Rng {
 public:
  // Any seed will do, zero included, since the state is moved on before it is mixed.
  explicit Rng(std::uint64_t seed) : s_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1. n must be above zero, as it is the divisor. The remainder favours low values
  // slightly, which doesn't matter for ranges this small.
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  // chance(30) holds for draws 0 to 29. It uses up one draw whatever the outcome.
  bool chance(int percent) { return below(100) < percent; }
  template <class T, std::size_t N>
  const T& pick(const std::array<T, N>& a) {
    return a[static_cast<std::size_t>(below(static_cast<int>(N)))];
  }

 private:
  std::uint64_t s_;
};

// Pads with zeros on the left but never cuts: num(7, 2) is "07" and num(123, 2) is "123". The
// buffer has room for the 20 digits of the largest 64-bit value.
std::string num(std::uint64_t v, int width = 0) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, r.ptr);
  while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
  return s;
}

// Does the disk writes and keeps the totals, which rise only after a step has succeeded.
struct Writer {
  VaultStats stats;
  void dir(const fs::path& p) {
    std::error_code ec;
    // The count goes up by one when the named folder is new, however many parents were made on the
    // way. A folder that already exists is no error and isn't counted.
    if (fs::create_directories(p, ec)) ++stats.folders;
    if (ec) throw std::runtime_error("cannot create " + p.string() + ": " + ec.message());
  }
  // Replaces a file of the same name. The parent folder must exist already, so dir comes first for
  // each path.
  void file(const fs::path& p, std::string_view content) {
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot write " + p.string() + ": " + std::strerror(errno));
    std::size_t done = 0;
    while (done < content.size()) {
      // write may take only part of the data, so the loop goes on from where it stopped. Empty
      // content skips the loop and leaves an empty file.
      ssize_t n = ::write(fd, content.data() + done, content.size() - done);
      if (n <= 0) {
        ::close(fd);
        throw std::runtime_error("cannot write " + p.string());
      }
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    ++stats.files;
    stats.bytes += content.size();
  }
};

// pick chooses by position, so reordering or resizing one of these lists gives a different vault
// for the same seed.
constexpr std::array<std::string_view, 16> kFirst = {"Anna",   "Bram",    "Chantal", "Daan",   "Eva",   "Fleur",
                                                     "Gijs",   "Hanneke", "Ilse",    "Jeroen", "Kübra", "Lotte",
                                                     "Mehmet", "Noor",    "Özlem",   "Pieter"};
constexpr std::array<std::string_view, 16> kLast = {
    "de Vries", "Jansen",   "van den Berg", "Bakker", "Visser", "Smit",     "Meijer",      "de Boer",
    "Mulder",   "de Groot", "Bos",          "Vos",    "Peters", "Hendriks", "van Leeuwen", "Dekker"};
constexpr std::array<std::string_view, 12> kCompanies = {
    "Acme BV",           "Bouwbedrijf Noord", "Zorggroep Midden",    "Logistiek Oost BV",
    "Gemeente Zuidstad", "TechnoServ",        "Bakkerij Brood & Co", "Schoonmaak Totaal",
    "Transport Vlug",    "Retail Plus",       "Energie West",        "Horeca Centraal"};
constexpr std::array<std::string_view, 8> kComplaints = {"rugklachten",          "burn-out",    "schouderklachten",
                                                         "overspannenheid",      "knieletsel",  "long covid",
                                                         "conflict op het werk", "hartklachten"};
constexpr std::array<std::string_view, 10> kSentences = {
    "Werknemer geeft aan dat de klachten sinds de vorige consultatie geleidelijk zijn afgenomen.",
    "De belastbaarheid is beperkt, met name bij langdurig staan en tillen boven schouderhoogte.",
    "Er is regelmatig contact met de leidinggevende over de opbouw van de werkzaamheden.",
    "Werknemer slaapt slecht en ervaart concentratieproblemen bij complexe taken.",
    "De behandeling bij de fysiotherapeut loopt en wordt als zinvol ervaren.",
    "Advies is om de uren in drie weken op te bouwen naar de contractuele arbeidsduur.",
    "Er zijn geen medische beperkingen voor het uitvoeren van administratieve taken.",
    "Werkgever en werknemer zijn het eens over het plan van aanpak en de evaluatiemomenten.",
    "De huisarts is op de hoogte van de huidige situatie en het ingezette traject.",
    "Een evaluatie volgt over vier weken, eerder indien de situatie daar aanleiding toe geeft."};

// Uses one draw per sentence and puts a blank line after each fourth: six sentences make a
// paragraph of four and one of two.
std::string paragraphs(Rng& rng, int sentences) {
  std::string out;
  for (int i = 0; i < sentences; ++i) {
    out += rng.pick(kSentences);
    out += (i % 4 == 3) ? "\n\n" : " ";
  }
  out += "\n";
  return out;
}

// Uses 32 draws, even where the caller keeps only the first 8 or 16 digits.
std::string hex32(Rng& rng) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < 32; ++i) s += kHex[rng.below(16)];
  return s;
}

struct Date {
  int y, m, d;
};
// A year is 12 * 28 = 336 days here. Index 400 gives year 2021 + 1, month 1 + 64 / 28 = 3 and day
// 1 + 8 = 9, so 2022-03-09. The index must not be negative.
Date date_of(int day_index) {
  // 28-day months keep it simple and always valid.
  int y = 2021 + day_index / 336;
  int m = 1 + (day_index % 336) / 28;
  int d = 1 + day_index % 28;
  return {y, m, d};
}
// Fixed widths make these texts sort by date, and let make_vault swap the year by cutting at
// position 4.
std::string iso(Date d) { return num(d.y, 4) + "-" + num(d.m, 2) + "-" + num(d.d, 2); }
std::string compact(Date d) { return num(d.y, 4) + num(d.m, 2) + num(d.d, 2); }

// Inner quotes are not doubled, so a text that needs quoting must not hold an apostrophe. Episode
// names start with a year and get quotes; a title such as "Probleemanalyse" stays plain.
std::string quoted_if_needed(std::string_view s) {
  // Every generated text is plain-safe except those holding ": " or starting with a digit.
  if (s.find(": ") != std::string_view::npos || s.find(" #") != std::string_view::npos || s.empty() ||
      (s[0] >= '0' && s[0] <= '9'))
    return "'" + std::string(s) + "'";
  return std::string(s);
}

}  // namespace

// Names all four shape values, such as "100x3x12-s1", so shapes that differ in any of them get
// different tags.
std::string shape_tag(const VaultShape& s) {
  return num(static_cast<std::uint64_t>(s.persons)) + "x" + num(static_cast<std::uint64_t>(s.episodes_per_person)) +
         "x" + num(static_cast<std::uint64_t>(s.reports_per_episode)) + "-s" + num(s.seed);
}

// Adds to root without clearing it: files of the same name are replaced, and others from an
// earlier, larger shape stay.
VaultStats make_vault(const fs::path& root, const VaultShape& shape) {
  Writer w;
  Rng rng(shape.seed);
  w.dir(root / "_meta" / "companies");
  w.file(root / "_meta" / "specialties.json",
         "{\n  \"specialties\": [\n    {\n      \"name\": \"Occupational Medicine\",\n      \"isPrimary\": true,\n"
         "      \"hasEpisodes\": true,\n      \"alwaysCreate\": true\n    }\n  ]\n}\n");
  for (std::size_t c = 0; c < kCompanies.size(); ++c) {
    std::string slug;
    // Spaces and '&' each become a dash, so "Bakkerij Brood & Co" gives "bakkerij-brood---co".
    for (char ch : kCompanies[c]) slug += (ch == ' ' || ch == '&') ? '-' : static_cast<char>(std::tolower(ch));
    // The position in the list decides the variant: each third company, from the first, is
    // referred through an agency, and positions 1, 5 and 9 get a deadline. Position 9 has both.
    std::string fm = "---\nname: " + std::string(kCompanies[c]) + "\norganization_type: client\nreferral_type: " +
                     (c % 3 == 0 ? "arbodienst\nreferral_agency_name: ArboNed Midden" : std::string("direct")) +
                     (c % 4 == 1 ? "\ndeadline_hours: 24" : "") + "\n---\n\n";
    w.file(root / "_meta" / "companies" / (slug + ".md"), fm);
  }

  for (int p = 0; p < shape.persons; ++p) {
    std::string first(rng.pick(kFirst)), last(rng.pick(kLast));
    // First and last names repeat, so the five-digit number is what keeps the person folders
    // apart.
    std::string person = first + " " + last + " " + num(static_cast<std::uint64_t>(p), 5);
    fs::path pdir = root / person;
    w.dir(pdir);
    // Kept for the person's episodes, whose company_name must match this active link.
    std::string company(rng.pick(kCompanies));
    bool is_private = p % 50 == 49;
    // Only the month and day of this date are used; the year is drawn apart, from 1960 to 1999.
    Date birth = date_of(rng.below(336 * 3));
    std::string pm = "---\nperson_id: " + hex32(rng) + "\nname: " + first + " " + last + "\ndate_of_birth: '" +
                     num(1960 + static_cast<std::uint64_t>(rng.below(40)), 4) + iso(birth).substr(4) +
                     "'\nlast_name: " + last + "\ncompanies:\n- name: " + company +
                     "\n  relationship: employed\n  active: true\n";
    // Persons 0, 5, 10 and so on get a second, inactive link, which may name the same company
    // again.
    if (p % 5 == 0)
      pm += "- name: " + std::string(rng.pick(kCompanies)) + "\n  relationship: employed\n  active: false\n";
    pm += "person_roles:\n- client\ncreated_at: " + num(1690000000 + static_cast<std::uint64_t>(p) * 600) +
          "\ngender: " + (p % 2 ? "female" : "male") + "\nage: " + num(25 + static_cast<std::uint64_t>(rng.below(40)));
    // Private persons are 49, 99, 149 and so on. For person 49 the day index is 949, which gives
    // 2023-10-26.
    if (is_private) pm += "\nis_private: true\nappointment_datetime: " + iso(date_of(900 + p % 200)) + " 10:30";
    pm += "\n---\n\n" + paragraphs(rng, 3);
    w.file(pdir / "person.md", pm);

    if (p % 3 == 0) {
      w.dir(pdir / "_cases");
      std::string id = "case_" + hex32(rng).substr(0, 8);
      w.file(pdir / "_cases" / (id + ".md"),
             "---\nid: " + id + "\nlabel: Verzuim " + std::string(rng.pick(kComplaints)) +
                 "\ncreatedAt: 1700000000\nupdatedAt: 1700003600\n---\n\n" + paragraphs(rng, 2));
    }

    std::string specialty = "Occupational Medicine";
    fs::path sdir = pdir / specialty;
    w.dir(sdir);
    // Persons 7, 47, 87 and so on have a loose file beside the episode folders, so a scan meets a
    // plain file where it lists folders.
    if (p % 40 == 7) w.file(sdir / "oude-brief.pdf", "%PDF-1.4 legacy\n");

    for (int e = 0; e < shape.episodes_per_person; ++e) {
      // Episode 0 starts on day 0 to 239 and episode 1 on day 300 to 539. Starts are at least 61
      // days apart, so a person's episode folders have different names and sort in order.
      int base_day = e * 300 + rng.below(240);
      Date start = date_of(base_day);
      std::string complaint(rng.pick(kComplaints));
      std::string episode = iso(start) + " " + complaint;
      fs::path edir = sdir / episode;
      // Makes the episode folder as well, which episode.md needs.
      w.dir(edir / "Reports");
      std::string em = "---\nfirst_sick_day_date: " + iso(start) +
                       "\nis_preventative: false\npatient_info: " + complaint + "\nperson_id: " + hex32(rng) +
                       "\ncompany_name: " + company + "\ncreated_at: 1700000000\nupdated_at: 1700000000\n---\n\n";
      w.file(edir / "episode.md", em);

      // The episode number decides the extra folders: episode 0 has recordings, 1 has files, 2 has
      // recordings and a consultation. Three episodes per person are enough to show each kind.
      if (e % 2 == 0) {
        w.dir(edir / "Recordings");
        std::string rec = "recording_" + compact(start) + "_0930.webm";
        // Filler of 512 to 1023 bytes, not playable audio.
        w.file(edir / "Recordings" / rec, std::string(512 + rng.below(512), '\x1a'));
        w.file(edir / "Recordings" / ("recording_" + compact(start) + "_0930.txt"), paragraphs(rng, 4));
      }
      if (e % 3 == 1) {
        w.dir(edir / "Files");
        w.file(edir / "Files" / "ontslagbrief ziekenhuis.pdf", "%PDF-1.4\n");
      }
      if (e % 4 == 2) {
        fs::path cdir = edir / ("Consultation_" + iso(start) + "_1000");
        w.dir(cdir);
        w.file(cdir / "notes.md", "---\ntitle: Notities\n---\n\n" + paragraphs(rng, 2));
      }

      for (int r = 0; r < shape.reports_per_episode; ++r) {
        // Reports lie two days apart, so file names within an episode differ even when the time of
        // day repeats.
        Date d = date_of(base_day + r * 2);
        // Hours run from 08 to 16 and minutes go up by 7 around the hour: report 10 gets 8 + 1 and
        // 70 % 60, so "0910".
        std::string hhmm =
            num(static_cast<std::uint64_t>(8 + (r % 9)), 2) + num(static_cast<std::uint64_t>((r * 7) % 60), 2);
        std::string type, name, title;
        // Half of the six kinds are consultations. Adding p makes each person start at another
        // point of the cycle.
        int kind = (r + p) % 6;
        if (kind < 3) {
          type = "consultation";
          name = compact(d) + hhmm + " Consultation.md";
          title = "Spreekuur " + iso(d);
        } else if (kind == 3) {
          type = "probleemanalyse";
          // This type is named with dashes and underscores, as in
          // "2021-01-01_08-00_probleemanalyse.md", where the others start with twelve digits and a
          // space. Readers of the vault meet both styles.
          name = iso(d) + "_" + hhmm.substr(0, 2) + "-" + hhmm.substr(2) + "_probleemanalyse.md";
          title = "Probleemanalyse";
        } else if (kind == 4) {
          type = "clinical_correspondence";
          name = compact(d) + hhmm + " Brief van specialist.md";
          title = "Brief van de orthopeed";
        } else {
          type = "medical_history";
          name = compact(d) + hhmm + " Voorgeschiedenis.md";
          title = "Medische voorgeschiedenis";
        }
        // The last report of some episodes is still in the background pipeline.
        std::string status;
        bool last = r == shape.reports_per_episode - 1;
        if (last) {
          // Drawn for the last report only. On average 4 in 100 are generating, 3 failed and 5
          // ready for review; the rest keep an empty status, and the field is then left out.
          int roll = rng.below(100);
          if (roll < 4)
            status = "generating";
          else if (roll < 7)
            status = "failed";
          else if (roll < 12)
            status = "ready_for_review";
        }
        // A day is 86400 seconds, so the ids within an episode differ. Reports of different
        // persons can share an id when their days coincide.
        std::uint64_t created = 1609459200 + static_cast<std::uint64_t>(base_day + r * 2) * 86400 + 3600;
        std::string fm = "---\nid: report_" + num(created) + "\ntype: " + type + "\ntitle: " + quoted_if_needed(title) +
                         "\npatient: " + person + "\nspecialty: " + specialty +
                         "\nepisode: " + quoted_if_needed(episode) + "\ncreated_at: " + num(created) +
                         "\nupdated_at: " + num(created + 120) + "\ndate_formatted: " + iso(d) + " " +
                         hhmm.substr(0, 2) + ":" + hhmm.substr(2) + "\n";
        if (type == "clinical_correspondence") fm += "author_specialty: Orthopedie\nauthor_name: Dr. K. Bos\n";
        // Even episodes are the ones given a Recordings folder above, so the name written here
        // belongs to an existing file.
        if (e % 2 == 0 && type == "consultation" && r == 0)
          fm += "recording: recording_" + compact(start) + "_0930.webm\n";
        if (!status.empty()) fm += "status: " + status + "\n";
        if (status == "failed") fm += "error: 'API error: upstream timed out'\n";
        // The draw happens only for consultations, because the type is tested first. The
        // appointment falls 14 days after the report.
        if (type == "consultation" && rng.chance(30))
          fm += "appointment_datetime: " + iso(date_of(base_day + r * 2 + 14)) + " " + hhmm.substr(0, 2) + ":" +
                hhmm.substr(2) + "\n";
        // Generating and failed reports go without these fields, and without the draws for the
        // hash.
        if (status.empty() || status == "ready_for_review")
          fm += "module: " + type + "\nprompt_hash: " + hex32(rng).substr(0, 16) + "\nmodel_profile: balanced\n";
        // The nested fields come with reports 0, 4, 8 and so on, when they are consultations, so a
        // reader meets both flat and nested front matter.
        if (type == "consultation" && r % 4 == 0)
          fm +=
              "hours_limitation:\n  applies: true\n  hours_per_day: 4.0\n  hours_per_week: 20.0\n"
              "  reason: Opbouw na uitval\nwork_resumption:\n  schedule:\n  - day: week 1\n    hours: 2.0\n"
              "  - day: week 2\n    hours: 4.0\n  full_day_hours: 8.0\nlimitations:\n"
              "- description: Niet tillen boven 10 kg\n  reason: Rugklachten\n"
              "work_capacity_parsed_at: '" +
              iso(d) + "T10:00:00Z'\n";
        fm += "---\n\n";
        std::string body;
        // A report still generating has front matter and an empty body. A failed one does get its
        // text.
        if (status != "generating") {
          body = "# " + title + "\n\n## Anamnese\n\n" + paragraphs(rng, 8 + rng.below(10));
          if (type == "consultation") body += "\n## Doctor's Opinion\n\n" + paragraphs(rng, 6 + rng.below(8));
          body += "\n## Advies\n\n" + paragraphs(rng, 4 + rng.below(6));
        }
        // The Reports folder was made with the episode, so the file can be written straight away.
        w.file(edir / "Reports" / name, fm + body);
        // Cuts ".md" and adds a leading dot: "202101010800 Consultation.md" gets ".202101010800
        // Consultation.job.json" beside it, with the same status as the report.
        if (status == "generating" || status == "failed")
          w.file(edir / "Reports" / ("." + name.substr(0, name.size() - 3) + ".job.json"),
                 "{\n  \"status\": \"" + status + "\",\n  \"provider\": \"mavrel_cloud\"\n}\n");
      }
    }
  }
  // Totals of this call only; what was in root before isn't counted.
  return w.stats;
}

}  // namespace mv::bench
