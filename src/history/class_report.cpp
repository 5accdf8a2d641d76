/*
 * Turns a list of learners into one lesson matrix in three forms: plain text, CSV and a web page.
 * Each form regroups a learner's runs with ByLesson and walks lessons 1 to 35 in order, marking a
 * lesson without a finished run as a gap so that the columns line up between learners. The text
 * and the page also use ClassTotals, which merges the key counts of the whole class, for the
 * weakest keys and the heat map. A learner whose store could not be read keeps a row; the text and
 * the page give the reason above the matrix, the CSV does not.
 */
#include "history/class_report.h"

#include <algorithm>
#include <map>

#include "history/export.h"
#include "history/text_report.h"

namespace tasto::history {
namespace {

// Indexed by the rank from GradeRank: white for 0, then one colour for each grade from 1 to 6. A
// further rank needs a further colour here.
const char* const kGradeColours[] = {"#fff",    "#ef9a9a", "#ffcc80", "#fff59d",
                                     "#c5e1a5", "#a5d6a7", "#90caf9"};

// Pads on the right to width characters, counting UTF-8 code points: bytes of the form 10xxxxxx
// continue a character and are not counted. "uczeń" is 6 bytes but 5 characters, so a width of 6
// adds one space. Longer text comes back whole, not cut.
std::string Pad(const std::string& text, std::size_t width) {
  std::size_t length = 0;
  for (const unsigned char c : text) length += (c & 0xc0) != 0x80;
  return length >= width ? text : text + std::string(width - length, ' ');
}

// Keyed by lesson number, so that the matrices can ask for a lesson that may be absent and the
// speed line lists lessons in rising order.
std::map<int, LessonSummary> ByLesson(const Progress& progress) {
  std::map<int, LessonSummary> out;
  for (LessonSummary& lesson : Lessons(progress)) out[lesson.lesson] = std::move(lesson);
  return out;
}

}  // namespace

// Equal keys of different learners meet in one map entry: (key, mods) for the totals, all four
// codes for a wrong press. The maps also sort the result, so it does not depend on the order of
// the learners. The runs of the result stay empty, so it cannot serve for lesson figures.
Progress ClassTotals(const std::vector<Learner>& learners) {
  std::map<std::pair<int, int>, KeyTotal> keys;
  std::map<std::tuple<int, int, int, int>, WrongPress> wrong;
  for (const Learner& learner : learners) {
    for (const KeyTotal& k : learner.progress.keys) {
      KeyTotal& sum = keys[{k.key, k.mods}];
      sum.key = k.key;
      sum.mods = k.mods;
      sum.presses += k.presses;
      sum.errors += k.errors;
      sum.milliseconds += k.milliseconds;
    }
    for (const WrongPress& w : learner.progress.wrong) {
      WrongPress& sum = wrong[{w.key, w.mods, w.pressedKey, w.pressedMods}];
      // The sum is taken before the copy, which overwrites the stored count: 3 stored and 2 new
      // make 5, put back after the copy.
      const std::uint32_t count = sum.count + w.count;
      sum = w;
      sum.count = count;
    }
  }
  Progress out;
  for (const auto& [at, k] : keys) out.keys.push_back(k);
  for (const auto& [at, w] : wrong) out.wrong.push_back(w);
  return out;
}

std::string ClassText(const std::vector<Learner>& learners) {
  std::string out = "Postępy klasy — uczniów: " + std::to_string(learners.size()) + "\n";
  // The width is measured in bytes while Pad counts characters, so Polish letters can make the
  // column wider than needed but not too narrow. The floor of 6 leaves room for the heading
  // "uczeń".
  std::size_t name_width = 6;
  for (const Learner& l : learners) name_width = std::max(name_width, l.name.size());
  for (const Learner& l : learners)
    if (!l.status.ok()) out += "  " + l.name + ": " + DescribeFailure(l.status) + " (" + l.path + ")\n";
  out += "\nNajlepsze oceny (1 niedostateczna … 6 celująca, · bez ukończonego przebiegu)\n";
  std::string header = Pad("uczeń", name_width) + "  ";
  // Just the last digit, so that each lesson takes one character and stands above its
  // one-character rank: lesson 10 shows 0, lesson 35 shows 5.
  for (int lesson = 1; lesson <= 35; ++lesson) header += std::to_string(lesson % 10);
  out += header + "\n";
  for (const Learner& l : learners) {
    const std::map<int, LessonSummary> lessons = ByLesson(l.progress);
    std::string row = Pad(l.name, name_width) + "  ";
    for (int lesson = 1; lesson <= 35; ++lesson) {
      const auto found = lessons.find(lesson);
      // An absent lesson and one without a finished run both become rank 0, printed as a dot.
      const int rank =
          found == lessons.end() || !found->second.finished ? 0 : GradeRank(found->second.bestGrade);
      row += rank ? std::to_string(rank) : "·";
    }
    out += row + "\n";
  }
  out += "\nNajlepsza prędkość (WPM) w lekcjach, w których uczeń pisał\n";
  for (const Learner& l : learners) {
    std::string row = Pad(l.name, name_width) + " ";
    for (const auto& [number, lesson] : ByLesson(l.progress))
      if (lesson.finished) row += " " + std::to_string(number) + ":" + std::to_string(lesson.bestSpeed);
    out += row + "\n";
  }
  // The ranking works on summed counts, so a learner with many presses weighs more than one with
  // few.
  const Progress totals = ClassTotals(learners);
  const std::vector<WeakKey> weak = WeakestKeys(totals.keys, 10);
  if (!weak.empty()) {
    out += "\nNajsłabsze klawisze klasy\n";
    for (const WeakKey& key : weak) {
      char rate[32];
      // The fraction becomes a percentage with a decimal comma: 0.125 is printed as 12.5 and then
      // turned into 12,5.
      std::snprintf(rate, sizeof rate, "%.1f", key.errorRate * 100);
      std::string r = rate;
      std::replace(r.begin(), r.end(), '.', ',');
      out += "  " + Pad(KeyLabel(key.key, key.mods), 22) + " " + CountText(key.errors, "błąd", "błędy", "błędów") +
             " na " + CountText(key.presses, "naciśnięcie", "naciśnięcia", "naciśnięć") + " (" + r + " %)\n";
    }
  }
  const WrongSide sides = WrongSides(totals.wrong);
  out += "\nShift po złej stronie: " + TimesText(sides.shift) + ", Alt po złej stronie: " + TimesText(sides.alt) +
         "\n";
  return out;
}

// The header has 2 + 35 * 2 = 72 columns, and each row must keep to that number.
std::string ClassCsv(const std::vector<Learner>& learners) {
  std::string out = "uczen,przebiegi";
  for (int lesson = 1; lesson <= 35; ++lesson)
    out += ",ocena_" + std::to_string(lesson) + ",predkosc_" + std::to_string(lesson);
  out += "\n";
  for (const Learner& l : learners) {
    const std::map<int, LessonSummary> lessons = ByLesson(l.progress);
    out += CsvField(l.name) + "," + std::to_string(l.progress.runs.size());
    for (int lesson = 1; lesson <= 35; ++lesson) {
      const auto found = lessons.find(lesson);
      if (found == lessons.end() || !found->second.finished) {
        // Every value is written with its comma in front, so two commas are two empty fields; with
        // one, all later lessons would shift by a column.
        out += ",,";
        continue;
      }
      out += "," + CsvField(found->second.bestGrade) + "," + std::to_string(found->second.bestSpeed);
    }
    out += "\n";
  }
  return out;
}

// Names, failure texts and grades pass through EscapeXml because they land inside markup or a
// quoted attribute; numbers need no escaping.
std::string ClassHtml(const std::vector<Learner>& learners, const KeyboardPicture& picture) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"pl\">\n<head>\n<meta charset=\"utf-8\">\n<title>Postępy klasy</title>\n"
      "<style>\nbody{font-family:sans-serif;margin:1.5em;color:#222}\nsvg{max-width:100%;height:auto}\n"
      "table{border-collapse:collapse}td,th{border:1px solid #ccc;padding:1px 4px;text-align:center;"
      "font-size:12px}\ntd.t{text-align:left}\n</style>\n</head>\n<body>\n<h1>Postępy klasy</h1>\n<p>Uczniów: " +
      std::to_string(learners.size()) +
      ". W komórce najlepsza ocena (1–6) i najlepsza prędkość (WPM).</p>\n";
  for (const Learner& l : learners)
    if (!l.status.ok())
      html += "<p>" + EscapeXml(l.name) + ": " + EscapeXml(DescribeFailure(l.status)) + "</p>\n";
  html += "<table class=\"class\">\n<tr><th>uczeń</th><th>przebiegi</th>";
  for (int lesson = 1; lesson <= 35; ++lesson) html += "<th>" + std::to_string(lesson) + "</th>";
  html += "</tr>\n";
  for (const Learner& l : learners) {
    const std::map<int, LessonSummary> lessons = ByLesson(l.progress);
    html += "<tr><td class=\"t\">" + EscapeXml(l.name) + "</td><td>" +
            std::to_string(l.progress.runs.size()) + "</td>";
    for (int lesson = 1; lesson <= 35; ++lesson) {
      const auto found = lessons.find(lesson);
      if (found == lessons.end() || !found->second.finished) {
        html += "<td></td>";
        continue;
      }
      const int rank = GradeRank(found->second.bestGrade);
      // The rank picks the background and is shown above the speed, while the stored grade itself
      // becomes the cell's tooltip.
      html += "<td style=\"background:" + std::string(kGradeColours[rank]) + "\" title=\"" +
              EscapeXml(found->second.bestGrade) + "\">" + std::to_string(rank) + "<br>" +
              std::to_string(found->second.bestSpeed) + "</td>";
    }
    html += "</tr>\n";
  }
  html +=
      "</table>\n<h2>Błędy całej klasy na klawiaturze</h2>\n" + HeatMapSvg(ClassTotals(learners), picture);
  return html + "</body>\n</html>\n";
}

}  // namespace tasto::history
