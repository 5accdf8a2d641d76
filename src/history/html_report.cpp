/*
 * Builds SVG and HTML as plain strings from a Progress that is already loaded; nothing here opens
 * the store or writes a file. HtmlReport puts the page's head and foot around HtmlPanel, and
 * HtmlPanel sets the output of the three chart functions between its own tables. The figures come
 * from the summaries in progress.cpp (Days, Lessons, ErrorsPerKey, WrongSides, WeakestKeys), so
 * averaging and best-of rules belong there, while scales, colours and coordinates belong here. The
 * functions share no changing state and can be called in any order.
 */
#include "history/html_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tasto::history {
namespace {

// Indexed by level, with 0 standing for all levels together, so a level given to LevelChartSvg has
// to lie in 0..3.
const char* const kLevelNames[] = {"Wszystkie poziomy", "Poziom I", "Poziom II", "Poziom III"};
// Indexed by GradeRank: entry 0 serves a grade text that is not known, entries 1 to 6 run from the
// worst grade to the best.
const char* const kGradeColours[] = {"#ccc",    "#c62828", "#ef6c00", "#f9a825",
                                     "#7cb342", "#2e7d32", "#1565c0"};

// Rounds to the given number of decimals: Num(44.84, 1) gives "44.8" and Num(44.84) gives "45".
std::string Num(double value, int decimals = 0) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// A share 0..1 as a colour from pale yellow to deep red.
std::string HeatColour(double share) {
  // The clamp keeps each channel within two hex digits. Red hardly moves while green and blue
  // fall: a share of 0 gives #e6eba0, 0.5 gives #eb875a and 1 gives #f02314.
  share = std::clamp(share, 0.0, 1.0);
  const int g = static_cast<int>(std::lround(235 - 200 * share));
  const int b = static_cast<int>(std::lround(160 - 140 * share));
  char text[16];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", 230 + static_cast<int>(std::lround(10 * share)), g, b);
  return text;
}

}  // namespace

// Looks at each source character once, so the ampersand of an entity just written is not escaped
// again. The four characters are ASCII, so the bytes of a multi-byte UTF-8 character pass through
// unchanged. The apostrophe is left alone, so an attribute that takes this text must stand in
// double quotes.
std::string EscapeXml(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string LevelChartSvg(const Progress& progress, int level) {
  std::vector<DaySummary> days = Days(progress, level);
  // A day with nothing but aborted runs has averages of 0, which would pull both lines down to the
  // axis, so such days leave the chart.
  days.erase(std::remove_if(days.begin(), days.end(), [](const DaySummary& d) { return d.finished == 0; }),
             days.end());
  const int width = 640, height = 220, left = 44, right = 44, top = 24, bottom = 36;
  const int plot_w = width - left - right, plot_h = height - top - bottom;
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"chart\" data-level=\"" +
                    std::to_string(level) + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
                    std::to_string(height) + "\" width=\"" + std::to_string(width) + "\" height=\"" +
                    std::to_string(height) + "\" role=\"img\">\n<title>" + kLevelNames[level] +
                    ": prędkość i precyzja dzień po dniu</title>\n";
  svg += "<text x=\"" + std::to_string(left) + "\" y=\"16\" font-size=\"13\" font-weight=\"bold\">" +
         std::string(kLevelNames[level]) + "</text>\n";
  // Everything below needs at least one day: front() and back() are read, and x_of divides by the
  // number of days less one.
  if (days.empty())
    return svg + "<text x=\"44\" y=\"110\" font-size=\"12\">brak ukończonych przebiegów</text></svg>\n";
  double top_speed = 10;
  for (const DaySummary& d : days) top_speed = std::max(top_speed, d.speed);
  // The speed axis ends at the next full ten, and at 10 or more even for very slow days, so
  // y_speed never divides by 0. A best day of 43.5 WPM gives an axis up to 50; a best day of
  // exactly 50 also gives 50.
  top_speed = std::ceil(top_speed / 10) * 10;
  // Days are spaced evenly by index, not by date, so a week's pause takes no more room than a
  // night. With plot_w = 552, three days stand at 44, 320 and 596; a single day goes in the
  // middle, at 320, which also avoids dividing by 0.
  const auto x_of = [&](std::size_t i) {
    return left + (days.size() == 1 ? plot_w / 2.0 : plot_w * static_cast<double>(i) / (days.size() - 1));
  };
  // SVG's y grows downwards, hence the 1 - v / top_speed. With an axis up to 50, a speed of 43.5
  // lands at 24 + 160 * 0.13 = 44.8, and a speed of 0 on the bottom line at 184.
  const auto y_speed = [&](double v) { return top + plot_h * (1 - v / top_speed); };
  const auto y_precision = [&](double v) { return top + plot_h * (1 - v / 100); };
  // Axes and grid: speed on the left, precision on the right.
  for (int step = 0; step <= 4; ++step) {
    // Five lines from top to bottom, each labelled on both scales: with top_speed at 20 the left
    // side reads 20, 15, 10, 5, 0 and the right side 100, 75, 50, 25, 0. The 4 added to y for the
    // labels lowers the baseline so that the digits stand centred on the line.
    const double y = top + plot_h * step / 4.0;
    svg += "<line x1=\"" + std::to_string(left) + "\" x2=\"" + std::to_string(left + plot_w) + "\" y1=\"" +
           Num(y, 1) + "\" y2=\"" + Num(y, 1) + "\" stroke=\"#ddd\"/>\n";
    svg += "<text x=\"" + std::to_string(left - 4) + "\" y=\"" + Num(y + 4, 1) +
           "\" font-size=\"10\" text-anchor=\"end\" fill=\"#1565c0\">" + Num(top_speed * (4 - step) / 4) +
           "</text>\n";
    svg += "<text x=\"" + std::to_string(left + plot_w + 4) + "\" y=\"" + Num(y + 4, 1) +
           "\" font-size=\"10\" fill=\"#c62828\">" + Num(100.0 * (4 - step) / 4) + " %</text>\n";
  }
  // Only the first and the last day are named under the axis; the days between are read from the
  // marks' titles.
  svg += "<text x=\"" + std::to_string(left) + "\" y=\"" + std::to_string(height - 6) +
         "\" font-size=\"10\">" + days.front().day + "</text>\n";
  svg += "<text x=\"" + std::to_string(left + plot_w) + "\" y=\"" + std::to_string(height - 6) +
         "\" font-size=\"10\" text-anchor=\"end\">" + days.back().day + "</text>\n";
  svg += "<text x=\"" + std::to_string(width / 2) + "\" y=\"" + std::to_string(height - 6) +
         "\" font-size=\"10\" text-anchor=\"middle\"><tspan fill=\"#1565c0\">— prędkość (WPM)</tspan>"
         "  <tspan fill=\"#c62828\">— precyzja (%)</tspan></text>\n";
  std::string speed_points, precision_points;
  for (std::size_t i = 0; i < days.size(); ++i) {
    speed_points += Num(x_of(i), 1) + "," + Num(y_speed(days[i].speed), 1) + " ";
    precision_points += Num(x_of(i), 1) + "," + Num(y_precision(days[i].precision), 1) + " ";
  }
  svg += "<polyline fill=\"none\" stroke=\"#1565c0\" stroke-width=\"2\" points=\"" + speed_points + "\"/>\n";
  svg +=
      "<polyline fill=\"none\" stroke=\"#c62828\" stroke-width=\"2\" points=\"" + precision_points + "\"/>\n";
  // Each line's points marked, so that a line of one day (a point, which a polyline does not
  // draw) shows too; the speed's mark carries the day's figures, for the eye and for a reader
  // of the file. At most one mark a few pixels.
  const std::size_t every = std::max<std::size_t>(1, days.size() / 60);
  // Up to 119 days each day gets its mark, because 119 / 60 is still 1; 150 days give a step of 2
  // and 75 marks, 600 days a step of 10 and 60 marks. Only the marks are thinned out, the two
  // polylines above run through all the days.
  for (std::size_t i = 0; i < days.size(); i += every) {
    svg += "<circle class=\"precision\" cx=\"" + Num(x_of(i), 1) + "\" cy=\"" +
           Num(y_precision(days[i].precision), 1) + "\" r=\"2.5\" fill=\"#c62828\"/>\n";
    svg += "<circle class=\"speed\" cx=\"" + Num(x_of(i), 1) + "\" cy=\"" + Num(y_speed(days[i].speed), 1) +
           "\" r=\"2.5\" fill=\"#1565c0\" data-day=\"" + days[i].day + "\" data-speed=\"" +
           Num(days[i].speed, 1) + "\" data-precision=\"" + Num(days[i].precision, 1) + "\"><title>" +
           days[i].day + ": " + Num(days[i].speed, 1) + " WPM, " + Num(days[i].precision, 1) +
           " %</title></circle>\n";
  }
  return svg + "</svg>\n";
}

std::string GradeChartSvg(const Progress& progress) {
  const int width = 640, height = 200, left = 30, top = 20, bottom = 30;
  const int plot_h = height - top - bottom;
  // The 35 lessons share the 600 units between the left margin and the 10 left free on the right,
  // about 17.1 each.
  const double bar_w = (width - left - 10) / 35.0;
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"grades\" viewBox=\"0 0 " +
                    std::to_string(width) + " " + std::to_string(height) + "\" width=\"" +
                    std::to_string(width) + "\" height=\"" + std::to_string(height) +
                    "\" role=\"img\">\n<title>Oceny w lekcjach</title>\n";
  for (int rank = 1; rank <= 6; ++rank) {
    // Rank 0 would lie on the base of the plot at 170. With plot_h = 150 each rank is 25 higher:
    // rank 1 at 145, rank 3 at 95, rank 6 at 20. The bars and dots below use the same scale, so a
    // change here has to be made there too.
    const double y = top + plot_h * (1 - rank / 6.0);
    svg += "<line x1=\"" + std::to_string(left) + "\" x2=\"" + std::to_string(width - 10) + "\" y1=\"" +
           Num(y, 1) + "\" y2=\"" + Num(y, 1) + "\" stroke=\"#eee\"/><text x=\"" + std::to_string(left - 4) +
           "\" y=\"" + Num(y + 4, 1) + "\" font-size=\"10\" text-anchor=\"end\">" + std::to_string(rank) +
           "</text>\n";
  }
  std::vector<LessonSummary> lessons = Lessons(progress);
  for (int lesson = 1; lesson <= 35; ++lesson) {
    const double x = left + bar_w * (lesson - 1);
    svg += "<text x=\"" + Num(x + bar_w / 2, 1) + "\" y=\"" + std::to_string(height - 16) +
           "\" font-size=\"8\" text-anchor=\"middle\">" + std::to_string(lesson) + "</text>\n";
    // The finished test matters for the lines below: Lessons sets latest only from a finished run,
    // so a lesson that was only ever aborted has none to read. Such a lesson keeps its number on
    // the axis but gets no bar.
    const auto found = std::find_if(lessons.begin(), lessons.end(),
                                    [&](const LessonSummary& l) { return l.lesson == lesson && l.finished; });
    if (found == lessons.end()) continue;
    const int best = GradeRank(found->bestGrade), latest = GradeRank(found->latest->grade);
    // A best rank of 4 gives a bar 100 high that starts at y = 70; a latest rank of 3 puts the dot
    // at 95, inside the bar. When the latest grade is also the best, the dot sits on the bar's top
    // edge.
    const double h = plot_h * best / 6.0;
    svg += "<rect x=\"" + Num(x + 1, 1) + "\" y=\"" + Num(top + plot_h - h, 1) + "\" width=\"" +
           Num(bar_w - 2, 1) + "\" height=\"" + Num(h, 1) + "\" fill=\"" + kGradeColours[best] +
           "\" data-lesson=\"" + std::to_string(lesson) + "\" data-best=\"" + found->bestGrade +
           "\" data-latest=\"" + found->latest->grade + "\"><title>Lekcja " + std::to_string(lesson) +
           ": najlepsza ocena " + found->bestGrade + ", ostatnia " + found->latest->grade +
           "</title></rect>\n";
    svg += "<circle cx=\"" + Num(x + bar_w / 2, 1) + "\" cy=\"" + Num(top + plot_h * (1 - latest / 6.0), 1) +
           "\" r=\"3\" fill=\"#000\"/>\n";
  }
  svg += "<text x=\"" + std::to_string(left) + "\" y=\"" + std::to_string(height - 3) +
         "\" font-size=\"10\">słupek: najlepsza ocena (1 niedostateczna … 6 celująca), kropka: "
         "ostatnia</text>\n";
  return svg + "</svg>\n";
}

std::string HeatMapSvg(const Progress& progress, const KeyboardPicture& picture) {
  const int cell_w = 9, cell_h = 18;
  // A character cell is 9 by 18, so the 80 columns make 720; the 24 below the last row hold the
  // legend.
  const int width = 80 * cell_w, height = static_cast<int>(picture.rows.size()) * cell_h + 24;
  const std::map<std::uint8_t, std::uint64_t> errors = ErrorsPerKey(progress.keys);
  const std::map<std::uint8_t, std::uint64_t> presses = PressesPerKey(progress.keys);
  const WrongSide sides = WrongSides(progress.wrong);
  // Two separate maxima, because wrong-side presses and ordinary errors are different counts: the
  // modifier keys are shaded against each other and not against the letters.
  std::uint64_t most = 1, most_side = 1;
  for (const auto& [key, count] : errors) most = std::max(most, count);
  for (const auto& [key, count] : sides.byModifierKey) most_side = std::max(most_side, count);
  std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"heatmap\" viewBox=\"0 0 " + std::to_string(width) +
      " " + std::to_string(height) + "\" width=\"" + std::to_string(width) + "\" height=\"" +
      std::to_string(height) +
      "\" role=\"img\">\n"
      "<title>Błędy na klawiaturze</title>\n<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
  // The shading is drawn before the picture's text, since SVG paints in document order and the
  // characters have to stay readable on top of it.
  for (const KeyboardPicture::Key& key : picture.keys) {
    const bool modifier = key.code >= 130 && key.code <= 133;
    const std::uint64_t count =
        modifier ? (sides.byModifierKey.count(key.code) ? sides.byModifierKey.at(key.code) : 0)
                 : (errors.count(key.code) ? errors.at(key.code) : 0);
    const std::uint64_t pressed = presses.count(key.code) ? presses.at(key.code) : 0;
    // A key without errors gets no rectangle at all, so the white background shows through. The
    // palest heat colour therefore already means some errors.
    if (count == 0) continue;
    // The share is relative to the key with the most errors, not to how often this key was
    // pressed: with 20 errors on the worst key, a key with 5 has a share of 0.25 and the colour
    // #e9b97d.
    const double share = static_cast<double>(count) / static_cast<double>(modifier ? most_side : most);
    const std::string fill = modifier ? "#7e57c2" : HeatColour(share);
    // The modifier keys keep one violet and vary in opacity, from just above 0.25 up to 0.85, so
    // they are told apart from the yellow to red of the other keys.
    const std::string opacity = modifier ? Num(0.25 + 0.6 * share, 2) : "1";
    // Codes 130..133 map to the bits 1, 2, 4 and 8 of ModifierBits, so 131 becomes 2 and is named
    // "prawy Shift". The order of the codes and of the bits must stay the same.
    const std::string label =
        modifier ? ModifierNames(static_cast<std::uint8_t>(1 << (key.code - 130))) : KeyLabel(key.code, 0);
    // Only the cells inside the key's frame: its border columns and rows are shared with the
    // keys beside, above and below it.
    const bool framed = key.last - key.first >= 2 && key.bottom - key.top >= 2;
    const int first = framed ? key.first + 1 : key.first, last = framed ? key.last - 1 : key.last;
    const int top = framed ? key.top + 1 : key.top, bottom = framed ? key.bottom - 1 : key.bottom;
    // Columns count from 1 and rows from 0, hence the - 1 on x alone. A frame over columns 10..14
    // and rows 3..5 leaves columns 11..13 of row 4: x = 90, y = 72, 27 wide and 18 high.
    svg += "<rect x=\"" + std::to_string((first - 1) * cell_w) + "\" y=\"" + std::to_string(top * cell_h) +
           "\" width=\"" + std::to_string((last - first + 1) * cell_w) + "\" height=\"" +
           std::to_string((bottom - top + 1) * cell_h) + "\" fill=\"" + fill +
           "\" fill-opacity=\"" + opacity + "\" data-key=\"" + std::to_string(key.code) +
           "\" data-errors=\"" + std::to_string(count) + "\"><title>" + EscapeXml(label) + ": " +
           (modifier ? TimesText(count) + " wciśnięty zamiast klawisza z drugiej strony"
                     : CountText(count, "błąd", "błędy", "błędów") + " na " +
                           CountText(pressed, "naciśnięcie", "naciśnięcia", "naciśnięć")) +
           "</title></rect>\n";
  }
  svg += "<g font-family=\"'DejaVu Sans Mono', monospace\" font-size=\"15\" fill=\"#333\">\n";
  for (std::size_t row = 0; row < picture.rows.size(); ++row) {
    // textLength stretches or squeezes each row to the full 720, so the characters stay over their
    // 9-wide cells whichever monospace font the viewer has. xml:space keeps runs of blanks,
    // without which the columns would collapse. The 14 is the baseline within the 18-high row.
    svg += "<text x=\"0\" y=\"" + std::to_string(static_cast<int>(row) * cell_h + 14) +
           "\" xml:space=\"preserve\" textLength=\"" + std::to_string(width) +
           "\" lengthAdjust=\"spacingAndGlyphs\">" + EscapeXml(picture.rows[row]) + "</text>\n";
  }
  svg += "</g>\n<text x=\"0\" y=\"" + std::to_string(height - 6) +
         "\" font-size=\"12\">Im ciemniejszy klawisz, tym więcej błędów (" + std::to_string(most) +
         " najwięcej). Fioletowy Shift lub Alt: wciśnięty po złej stronie (Shift " + TimesText(sides.shift) +
         ", Alt " + TimesText(sides.alt) + ").</text>\n";
  return svg + "</svg>\n";
}

// The title goes through EscapeXml in both places because it comes from the caller. The style
// sheet is inline, so the page needs no second file.
std::string HtmlReport(const Progress& progress, const KeyboardPicture& picture, const std::string& title) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"pl\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>Postępy — " +
      EscapeXml(title) +
      "</title>\n<style>\nbody{font-family:sans-serif;margin:1.5em;color:#222;max-width:1000px}\n"
      "svg{max-width:100%;height:auto;display:block;margin:0.5em 0}\n"
      "table{border-collapse:collapse;margin:0.5em 0}td,th{border:1px solid #ccc;padding:2px "
      "8px;text-align:right}\n"
      "th{background:#f2f2f2}td.t{text-align:left}\n</style>\n</head>\n<body>\n<h1>Postępy w nauce "
      "pisania</h1>\n<p>" +
      EscapeXml(title) + "</p>\n";
  return html + HtmlPanel(progress, picture) + "</body>\n</html>\n";
}

std::string HtmlPanel(const Progress& progress, const KeyboardPicture& picture) {
  std::string html;
  int finished = 0;
  // An aborted run counts in the total but not among the finished ones.
  for (const StoredRun& run : progress.runs) finished += !run.aborted;
  // An empty history ends here with one sentence, so the day range below has at least one run
  // behind it.
  if (progress.runs.empty())
    return "<p>Nie ma jeszcze żadnego przebiegu lekcji.</p>\n";
  html += "<p>Przebiegów: <b>" + std::to_string(progress.runs.size()) + "</b> (ukończonych " +
          std::to_string(finished) + "), od " + FirstDay(progress) + " do " +
          LastDay(progress) + ".</p>\n<h2>Prędkość i precyzja</h2>\n";
  // A level appears as soon as one run belongs to it, even an aborted one; if none was finished,
  // LevelChartSvg answers with its note instead of lines. The combined chart of level 0 is not
  // drawn here.
  for (int level = 1; level <= 3; ++level) {
    bool any = false;
    for (const StoredRun& run : progress.runs) any = any || LevelOf(run.lesson) == level;
    if (any) html += LevelChartSvg(progress, level);
  }
  html += "<h2>Oceny w lekcjach</h2>\n" + GradeChartSvg(progress);
  html +=
      "<table class=\"lessons\">\n<tr><th>lekcja</th><th>przebiegi</th><th>najlepsza prędkość</th>"
      "<th>najlepsza precyzja</th><th>najlepsza ocena</th><th>ostatnio (Alt polskich liter)</th></tr>\n";
  for (const LessonSummary& lesson : Lessons(progress)) {
    html += "<tr data-lesson=\"" + std::to_string(lesson.lesson) + "\"><td>" + std::to_string(lesson.lesson) +
            "</td><td>" + std::to_string(lesson.runs) + "</td>";
    // Without a finished run there are no best figures and no latest run to read, so one cell
    // spans the four remaining of the six columns.
    if (!lesson.finished) {
      html += "<td class=\"t\" colspan=\"4\">tylko przerwane</td></tr>\n";
      continue;
    }
    // The best speed, precision and grade are each taken on their own and may come from three
    // different runs; the last cell shows one single run, the latest finished.
    html += "<td>" + std::to_string(lesson.bestSpeed) + " WPM</td><td>" +
            std::to_string(lesson.bestPrecision) + " %</td><td class=\"t\">" + lesson.bestGrade +
            "</td><td class=\"t\">" + std::to_string(lesson.latest->speed) + " WPM, " +
            std::to_string(lesson.latest->precision) + " %, " + lesson.latest->grade;
    // An unknown or empty rule gives an empty label, and then the comma is left out with it.
    if (const std::string alt = AltRuleLabel(lesson.latest->altRule); !alt.empty())
      html += ", <span class=\"alt\">" + alt + "</span>";
    html += "</td></tr>\n";
  }
  html += "</table>\n<h2>Błędy na klawiaturze</h2>\n" + HeatMapSvg(progress, picture);
  // At most ten rows. Here a key counts separately for each modifier set, unlike in the heat map,
  // which adds the sets together.
  const std::vector<WeakKey> weak = WeakestKeys(progress.keys, 10);
  if (!weak.empty()) {
    html +=
        "<table class=\"weak\">\n<tr><th>klawisz</th><th>naciśnięcia</th><th>błędy</th><th>odsetek</th>"
        "<th>średni czas</th></tr>\n";
    for (const WeakKey& key : weak) {
      html += "<tr><td class=\"t\">" + EscapeXml(KeyLabel(key.key, key.mods)) + "</td><td>" +
              std::to_string(key.presses) + "</td><td>" + std::to_string(key.errors) + "</td><td>" +
              Num(key.errorRate * 100, 1) + " %</td><td>" + Num(key.meanMs) + " ms</td></tr>\n";
    }
    html += "</table>\n";
  }
  return html;
}

}  // namespace tasto::history
