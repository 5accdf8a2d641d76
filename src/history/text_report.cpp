/*
 * Builds the terminal report as one string, section by section, from a progress record that is
 * already loaded. The summaries come from the functions of progress.h; here they are only cut to
 * length, turned into text and padded into columns. Widths are counted in characters and not in
 * bytes, since the Polish letters and the dash take several bytes in UTF-8. Without runs the
 * report ends after the heading and one sentence.
 */
#include "history/text_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tasto::history {
namespace {

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  std::string out = text;
  std::replace(out.begin(), out.end(), '.', ',');  // the Polish decimal comma
  return out;
}

// Pads a UTF-8 text with blanks to width characters (code points).
std::string Pad(const std::string& text, std::size_t width, bool right = false) {
  // Continuation bytes (binary 10xxxxxx) are not counted, so "Łódź", 7 bytes long, has length 4. A
  // text already at the width or over it is returned whole, never cut.
  std::size_t length = 0;
  for (const unsigned char c : text) length += (c & 0xc0) != 0x80;
  if (length >= width) return text;
  const std::string blanks(width - length, ' ');
  return right ? blanks + text : text + blanks;
}

}  // namespace

std::string Sparkline(const std::vector<double>& values, double low, double high) {
  static const char* const kBlocks[] = {"▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};
  std::string out;
  for (const double value : values) {
    // With no spread between low and high the division would be by zero, so each value then gets
    // the full block.
    const double share = high > low ? (value - low) / (high - low) : 1.0;
    // Maps the share to one of eight steps: 30 between 20 and 40 is 0.5, times 7 is 3.5, rounded
    // to 4, the fifth block. The clamp keeps values outside the scale on the end blocks.
    const int index = std::clamp(static_cast<int>(std::lround(share * 7)), 0, 7);
    out += kBlocks[index];
  }
  return out;
}

std::string TextReport(const Progress& progress, const std::string& path, int last_days) {
  std::string out = "Postępy w nauce pisania — " + path + "\n";
  if (progress.runs.empty()) return out + "\nNie ma jeszcze żadnego przebiegu lekcji.\n";
  int finished = 0;
  for (const StoredRun& run : progress.runs) finished += !run.aborted;
  out += "Przebiegów: " + std::to_string(progress.runs.size()) + " (ukończonych " + std::to_string(finished) +
         ", przerwanych " + std::to_string(progress.runs.size() - finished) + "), od " +
         FirstDay(progress) + " do " + LastDay(progress) + "\n";

  // The curves take their values before the table's days are trimmed, so they can reach back
  // further than last_days. Days with only aborted runs have no mean and are left out of the
  // curves, though the table still lists them with dashes.
  std::vector<DaySummary> days = Days(progress);
  std::vector<double> speeds, precisions;
  for (const DaySummary& day : days) {
    if (!day.finished) continue;
    speeds.push_back(day.speed);
    precisions.push_back(day.precision);
  }
  if (days.size() > static_cast<std::size_t>(last_days)) days.erase(days.begin(), days.end() - last_days);
  out += "\nOstatnie dni          przebiegi   prędkość    precyzja   czas\n";
  for (const DaySummary& day : days) {
    // 6000 hundredths make a minute and the division drops the rest, so 11,999 shows as 1 min.
    out += "  " + day.day + "  " + Pad(std::to_string(day.runs), 12, true) + "  " +
           Pad(day.finished ? Format("%.1f WPM", day.speed) : "—", 10, true) + "  " +
           Pad(day.finished ? Format("%.1f %%", day.precision) : "—", 9, true) + "  " +
           Pad(std::to_string(day.hundredths / 6000) + " min", 7, true) + "\n";
  }
  // At most the latest 60 days with a finished run; a single day would make no curve, so two are
  // needed.
  const std::size_t shown = std::min<std::size_t>(speeds.size(), 60);
  if (shown > 1) {
    const std::vector<double> s(speeds.end() - shown, speeds.end()),
        p(precisions.end() - shown, precisions.end());
    // Speed is scaled between its own lowest and highest day, which makes small changes visible;
    // the two ends are printed beside it because the blocks alone don't tell them.
    const auto [low, high] = std::minmax_element(s.begin(), s.end());
    out += "\nPrędkość dzień po dniu (" + std::to_string(shown) + " dni): " + Sparkline(s, *low, *high) +
           "  " + Format("%.0f", *low) + "–" + Format("%.0f", *high) + " WPM\n";
    // Precision has a fixed scale, so its blocks compare between reports; a day under 50 % shows
    // as the lowest block.
    out += "Precyzja dzień po dniu (" + std::to_string(shown) + " dni): " + Sparkline(p, 50, 100) + "  " +
           "skala 50–100 %\n";
  }

  out +=
      "\nLekcja   przebiegi   najlepiej: prędkość  precyzja  ocena            ostatnio: prędkość  precyzja  "
      "ocena · Alt polskich liter\n";
  for (const LessonSummary& lesson : Lessons(progress)) {
    out +=
        "  " + Pad(std::to_string(lesson.lesson), 4, true) + "  " + Pad(std::to_string(lesson.runs), 9, true);
    // Must come before the columns below: they read the latest finished run, which a lesson with
    // only aborted runs doesn't have.
    if (!lesson.finished) {
      out += "   (tylko przerwane)\n";
      continue;
    }
    out += "  " + Pad(std::to_string(lesson.bestSpeed) + " WPM", 19, true) + "  " +
           Pad(std::to_string(lesson.bestPrecision) + " %", 8, true) + "  " + Pad(lesson.bestGrade, 15) +
           "  " + Pad(std::to_string(lesson.latest->speed) + " WPM", 18, true) + "  " +
           Pad(std::to_string(lesson.latest->precision) + " %", 8, true) + "  " + lesson.latest->grade;
    // A run stored before the rule was kept has an empty rule; when the label comes back empty,
    // the separator is left out with it.
    if (const std::string alt = AltRuleLabel(lesson.latest->altRule); !alt.empty()) out += " · " + alt;
    out += "\n";
  }

  const std::vector<WeakKey> weak = WeakestKeys(progress.keys, 10);
  if (!weak.empty()) {
    out += "\nNajsłabsze klawisze      naciśnięć   błędów   odsetek   średni czas\n";
    for (const WeakKey& key : weak) {
      out += "  " + Pad(KeyLabel(key.key, key.mods), 22) + " " + Pad(std::to_string(key.presses), 9, true) +
             "  " + Pad(std::to_string(key.errors), 7, true) + "  " +
             Pad(Format("%.1f %%", key.errorRate * 100), 8, true) + "  " +
             Pad(Format("%.0f ms", key.meanMs), 11, true) + "\n";
    }
  }
  const WrongSide sides = WrongSides(progress.wrong);
  out += "\nShift po złej stronie: " + TimesText(sides.shift) + ", Alt po złej stronie: " + TimesText(sides.alt) +
         "\n";
  // The worst wrong-side mistakes by key: "F: lewy Shift zamiast prawego".
  std::vector<WrongPress> wrong_side;
  // Keeps only the presses where the side was the mistake; wrong keys and other kinds stay out of
  // this list.
  for (const WrongPress& w : progress.wrong) {
    const MistakeKind kind = KindOf(w);
    if (kind == MistakeKind::kWrongShiftSide || kind == MistakeKind::kWrongAltSide) wrong_side.push_back(w);
  }
  // Most frequent first; the stable sort leaves equal counts in the order they had in the record,
  // so the five lines shown don't vary between reports of the same data.
  std::stable_sort(wrong_side.begin(), wrong_side.end(),
                   [](const WrongPress& a, const WrongPress& b) { return a.count > b.count; });
  for (std::size_t i = 0; i < wrong_side.size() && i < 5; ++i) {
    const WrongPress& w = wrong_side[i];
    const bool shift = KindOf(w) == MistakeKind::kWrongShiftSide;
    // Bit 1 of the held modifiers is read as the left Shift and bit 4 as the left Alt. The side
    // asked for is taken to be the opposite: pressedMods 1 in a Shift mistake gives "lewy Shift
    // zamiast prawego".
    const bool held_left = shift ? (w.pressedMods & 1) != 0 : (w.pressedMods & 4) != 0;
    out += "  " + Pad(KeyLabel(w.key, w.mods), 8) + (held_left ? "lewy " : "prawy ") +
           (shift ? "Shift" : "Alt") + " zamiast " + (held_left ? "prawego" : "lewego") + ": " +
           TimesText(w.count) + "\n";
  }
  return out;
}

}  // namespace tasto::history
