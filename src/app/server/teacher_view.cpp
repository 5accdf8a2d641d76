/*
 * Builds the teacher's pages as HTML strings from data the caller has already loaded; no state is
 * kept between calls. Each page function puts together a body and passes it to Page, which wraps
 * it in the head, styles and navigation. Names and messages are escaped where they enter a body,
 * while titles are passed raw because Page escapes them. The class page also embeds the body cut
 * out of the class report's complete page.
 */
#include "app/server/teacher_view.h"

#include <cstdio>

#include "history/labels.h"
#include "history/progress.h"

namespace tasto::server {
namespace {

using history::EscapeXml;

// In seconds, 604800, to be subtracted from a time_t.
constexpr std::time_t kWeek = 7 * 86400;

// Only title is escaped here; body goes in as it is, so callers must have escaped whatever text
// they put into it. With logged_in false the navigation, and with it the logout form, is left out.
std::string Page(const std::string& title, const std::string& body, bool logged_in = true) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"pl\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
      EscapeXml(title) +
      " — Tastopisarz</title>\n<style>\nbody{font-family:sans-serif;margin:1.5em;color:#222}\n"
      "svg{max-width:100%;height:auto}\ntable{border-collapse:collapse;margin:.5em 0}\n"
      "td,th{border:1px solid #ccc;padding:2px "
      "6px;text-align:center;font-size:13px}\ntd.t,th.t{text-align:left}\n"
      "nav{margin-bottom:1em}nav a,nav form{margin-right:1em;display:inline}\n.code{font:bold 1.3em "
      "monospace}\n"
      "</style>\n</head>\n<body>\n";
  if (logged_in)
    html +=
        "<nav><a href=\"/nauczyciel\">Moje klasy</a><form method=\"post\" action=\"/nauczyciel/wyloguj\">"
        "<button>Wyloguj</button></form></nav>\n";
  return html + body + "</body>\n</html>\n";
}

// The body of a whole page (what lies between <body> and </body>).
std::string BodyOf(const std::string& html) {
  const std::size_t open = html.find("<body>");
  const std::size_t close = html.rfind("</body>");
  // Without a usable pair of tags the text is returned whole. The order test also keeps the
  // unsigned subtraction below from wrapping round.
  if (open == std::string::npos || close == std::string::npos || close < open) return html;
  // 6 is the length of the opening tag, which is skipped and so taken off the length too.
  return html.substr(open + 6, close - open - 6);
}

// Takes a share, not a percentage, and writes it with a decimal comma: 0.125 becomes 12.5 and then
// "12,5 %".
std::string Percent(double share) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", share * 100);
  std::string out = text;
  for (char& c : out)
    if (c == '.') c = ',';
  return out + " %";
}

// Rounds to the nearest minute, 6000 hundredths each, by adding half a minute before dividing:
// 2999 gives 0 min, 3000 gives 1 min and 9000 gives 2 min.
std::string Minutes(std::uint64_t hundredths) { return std::to_string((hundredths + 3000) / 6000) + " min"; }

// The base of a class's addresses: the CSV export and the learners' pages are formed by appending
// to it, so it must end without a slash.
std::string ClassLink(const ClassInfo& klass) { return "/nauczyciel/klasa/" + std::to_string(klass.id); }

}  // namespace

std::string LoginPage(const std::string& message) {
  std::string body = "<h1>Tastopisarz — nauczyciel</h1>\n";
  // An empty message means a plain first visit, shown without the alert paragraph.
  if (!message.empty()) body += "<p role=\"alert\"><strong>" + EscapeXml(message) + "</strong></p>\n";
  body +=
      "<form method=\"post\" action=\"/nauczyciel/logowanie\">\n"
      "<p><label>Nazwa <input name=\"name\" required maxlength=\"40\" "
      "autocomplete=\"username\"></label></p>\n"
      "<p><label>Hasło <input name=\"password\" type=\"password\" required autocomplete=\"current-password\">"
      "</label></p>\n<p><button>Zaloguj</button></p>\n</form>\n"
      "<p>Konto nauczyciela zakłada administrator serwera poleceniem "
      "<code>tastopisarz-serwer dodaj-nauczyciela</code>.</p>\n";
  return Page("Logowanie", body, false);
}

std::string ClassesPage(const std::string& teacher, const std::vector<ClassInfo>& classes,
                        const std::vector<std::size_t>& learner_counts) {
  std::string body = "<h1>Klasy: " + EscapeXml(teacher) + "</h1>\n";
  if (classes.empty())
    body += "<p>Nie ma jeszcze żadnej klasy.</p>\n";
  else {
    body += "<table>\n<tr><th class=\"t\">klasa</th><th>kod klasy</th><th>uczniów</th><th>CSV</th></tr>\n";
    // learner_counts runs parallel to classes by index; where it is shorter, the classes past its
    // end show 0 instead of reading beyond it.
    for (std::size_t i = 0; i < classes.size(); ++i) {
      const ClassInfo& c = classes[i];
      body += "<tr><td class=\"t\"><a href=\"" + ClassLink(c) + "\">" + EscapeXml(c.name) +
              "</a></td><td class=\"code\">" + EscapeXml(c.code) + "</td><td>" +
              std::to_string(i < learner_counts.size() ? learner_counts[i] : 0) + "</td><td><a href=\"" +
              ClassLink(c) + ".csv\">pobierz</a></td></tr>\n";
    }
    body += "</table>\n";
  }
  body +=
      "<h2>Nowa klasa</h2>\n<form method=\"post\" action=\"/nauczyciel/klasy\">\n"
      "<label>Nazwa <input name=\"name\" required maxlength=\"40\"></label> <button>Załóż "
      "klasę</button>\n</form>\n"
      "<p>Uczniowie dołączają na stronie programu (panel „Klasa”) kodem klasy, imieniem i 4-cyfrowym "
      "PIN-em.</p>\n";
  return Page("Klasy", body);
}

std::string ClassPage(const ClassInfo& klass, const std::vector<ClassLearner>& learners,
                      const history::KeyboardPicture& picture, std::time_t now) {
  // The class report's functions take learners without their ids, so the records are copied into a
  // list of their own; the table below still needs the ids for its links.
  std::vector<history::Learner> plain;
  for (const ClassLearner& l : learners) plain.push_back(l.learner);
  std::string body = "<h1>Klasa " + EscapeXml(klass.name) + "</h1>\n<p>Kod klasy: <span class=\"code\">" +
                     EscapeXml(klass.code) + "</span> · <a href=\"" + ClassLink(klass) +
                     ".csv\">Eksport CSV (dziennik)</a></p>\n";

  body += "<h2>Uczniowie i ostatni tydzień</h2>\n";
  if (learners.empty())
    body += "<p>Nikt jeszcze nie dołączył.</p>\n";
  else {
    body +=
        "<table class=\"week\">\n<tr><th class=\"t\">uczeń</th><th>przebiegi</th><th>w ostatnich 7 "
        "dniach</th>"
        "<th>czas w 7 dniach</th><th>ostatnio</th><th>Shift po złej stronie</th><th>Alt po złej "
        "stronie</th></tr>\n";
    for (const ClassLearner& l : learners) {
      const history::Progress& p = l.learner.progress;
      int week = 0;
      std::uint64_t week_time = 0;
      std::string last;
      for (const history::StoredRun& run : p.runs) {
        // The bound is strict: a run exactly 604800 seconds old is already out. There is no upper
        // bound, so a run stamped later than now counts as well.
        if (run.at > now - kWeek) {
          ++week;
          // An aborted run adds its elapsed time and a finished one its hundredths; both are
          // summed in the unit Minutes expects.
          week_time += run.aborted ? run.elapsed : run.hundredths;
        }
        // Looks at all runs, not just the week's, and does not rely on their order. The comparison
        // is of text, so it finds the latest time only while the format puts the larger units
        // first.
        if (run.local > last) last = run.local;
      }
      const history::WrongSide sides = history::WrongSides(p.wrong);
      // The week's count decides both the row's class and its third cell, where zero is written
      // out in words. The second cell counts all stored runs, aborted ones included. For a learner
      // with no runs, last is empty and its cell stays blank.
      body += std::string("<tr") + (week ? " class=\"practised\"" : " class=\"idle\"") +
              "><td class=\"t\"><a href=\"" + ClassLink(klass) + "/uczen/" + std::to_string(l.id) + "\">" +
              EscapeXml(l.learner.name) + "</a></td><td>" + std::to_string(p.runs.size()) + "</td><td>" +
              (week ? std::to_string(week) : "nie ćwiczył(a)") + "</td><td>" + Minutes(week_time) +
              "</td><td>" + EscapeXml(last.substr(0, 16)) + "</td><td>" + std::to_string(sides.shift) +
              "</td><td>" + std::to_string(sides.alt) + "</td></tr>\n";
    }
    body += "</table>\n";
  }

  // The matrix and the class's heat map as the class report draws them.
  body += "<h2>Najlepsze oceny i prędkości</h2>\n" + BodyOf(history::ClassHtml(plain, picture));

  // Sums over the whole class, used for the weakest keys and for the wrong-side counts at the end,
  // whereas the table above counted each learner separately.
  const history::Progress totals = history::ClassTotals(plain);
  const std::vector<history::WeakKey> weak = history::WeakestKeys(totals.keys, 10);
  body += "<h2>Najsłabsze klawisze klasy</h2>\n";
  // An empty list is presented as too few presses to judge, not as a class without errors.
  if (weak.empty())
    body += "<p>Za mało naciśnięć, by to ocenić.</p>\n";
  else {
    body +=
        "<table class=\"weak\">\n<tr><th class=\"t\">klawisz</th><th>błędy</th><th>naciśnięcia</th><th>błędów"
        "</th></tr>\n";
    for (const history::WeakKey& k : weak)
      body += "<tr><td class=\"t\">" + EscapeXml(history::KeyLabel(k.key, k.mods)) + "</td><td>" +
              std::to_string(k.errors) + "</td><td>" + std::to_string(k.presses) + "</td><td>" +
              Percent(k.errorRate) + "</td></tr>\n";
    body += "</table>\n";
  }
  const history::WrongSide sides = history::WrongSides(totals.wrong);
  body += "<p class=\"sides\">Shift po złej stronie: " + std::to_string(sides.shift) +
          " razy, Alt po złej stronie: " + std::to_string(sides.alt) + " razy.</p>\n";
  // The name goes in raw, since Page escapes the title; escaping it here too would show the
  // entities in the browser's title.
  return Page("Klasa " + klass.name, body);
}

std::string LearnerPage(const ClassInfo& klass, const ClassLearner& learner,
                        const history::KeyboardPicture& picture) {
  std::string body = "<p><a href=\"" + ClassLink(klass) + "\">← Klasa " + EscapeXml(klass.name) +
                     "</a></p>\n<h1>" + EscapeXml(learner.learner.name) + "</h1>\n";
  // A failed read does not end the page: the reason is shown and the panel is still drawn from
  // whatever progress the record holds.
  if (!learner.learner.status.ok())
    body += "<p>" + EscapeXml(history::DescribeFailure(learner.learner.status)) + "</p>\n";
  body += history::HtmlPanel(learner.learner.progress, picture);
  return Page(learner.learner.name, body);
}

}  // namespace tasto::server
