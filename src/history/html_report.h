// The history drawn: SVG charts of speed and precision over the days of each level, the
// grades by lesson, and a heat map of errors drawn on the course's own keyboard picture
// (the wrong-side Shift and Alt presses on the modifier keys); and a self-contained HTML page
// that holds them with the tables of the text report. No script and nothing from the network.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "history/progress.h"

namespace tasto::history {

// The keyboard picture as the program draws it: its rows as text, and where each key stands.
struct KeyboardPicture {
  std::vector<std::string> rows;  // UTF-8, 80 characters each, from the picture's top row
  struct Key {
    std::uint8_t code = 0;    // scan code, or the ModifierCode (130..133) of a Shift or Alt
    int first = 0, last = 0;  // columns, 1-based
    int top = 0, bottom = 0;  // rows, 0-based within rows
  };
  std::vector<Key> keys;
};

std::string EscapeXml(const std::string& text);

// Speed (WPM) and precision (%) over the days of one level (0: all), one point a day.
std::string LevelChartSvg(const Progress& progress, int level);
// The best grade of each of the 35 lessons as a bar, the latest as a mark.
std::string GradeChartSvg(const Progress& progress);
// The keyboard picture with each key shaded by its share of errors and the modifier keys by
// their wrong-side presses.
std::string HeatMapSvg(const Progress& progress, const KeyboardPicture& picture);

// The report's body: the figures, the charts, the tables and the heat map (the HTML report's
// and the page's panel).
std::string HtmlPanel(const Progress& progress, const KeyboardPicture& picture);
// The whole page; title names the learner or the store.
std::string HtmlReport(const Progress& progress, const KeyboardPicture& picture, const std::string& title);

}  // namespace tasto::history
