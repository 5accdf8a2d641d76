// The page's history: a module of its own (tastopisarz-historia.js), which the page loads
// after the program's first frame, so that the program starts no later for it. It keeps
// historia.sqlite in a folder that the page keeps in IndexedDB, records the runs the program
// hands over (in the history's JSON form), and draws the same report as tastopisarz-postepy
// --html for the page's "Postępy" panel.
#include <emscripten.h>

#include <memory>
#include <string>

#include "app/keyboard_snapshot.h"
#include "history/export.h"
#include "history/history_recorder.h"
#include "history/html_report.h"
#include "history/progress.h"
#include "text/messages.h"

namespace text {
// The Polish of the messages this module words (made by the build from po/pl.po).
extern const unsigned char kPageCatalogue[];
extern const std::size_t kPageCatalogueSize;
}  // namespace text

namespace {

constexpr const char* kFolder = "/historia/";

struct History {
  tasto::history::Recorder recorder{{.folder = kFolder,
                                     .background = false,
                                     .say = [this](const std::string& text) {
                                       EM_ASM({ console.error(UTF8ToString($0)); }, text.c_str());
                                       said = text;
                                     },
                                     .closeAfterWrite = true}};
  tasto::history::KeyboardPicture picture = tasto::app::SnapshotKeyboard();
  std::string said;  // why a run could not be recorded, shown above the report
  std::string panel;
};

History& TheHistory() {
  // The store's notes and the file layer's reasons in Polish, as the page speaks.
  static const bool polish =
      (text::UseCatalogue({reinterpret_cast<const char*>(text::kPageCatalogue), text::kPageCatalogueSize}),
       true);
  (void)polish;
  static History history;
  return history;
}

}  // namespace

extern "C" {

// Records the runs of a JSON export (the program hands over one run at a time); the number
// of runs taken, or -1 for text that is not one.
EMSCRIPTEN_KEEPALIVE int tasto_history_record(const char* json) {
  std::vector<tasto::history::StoredRun> runs;
  std::string error;
  if (!tasto::history::ParseExport(json, runs, error)) {
    EM_ASM({ console.error('Tastopisarz: ' + UTF8ToString($0)); }, error.c_str());
    return -1;
  }
  for (tasto::history::StoredRun& run : runs) TheHistory().recorder.Record(std::move(run));
  return static_cast<int>(runs.size());
}

// The report's body for the panel (HTML with inline SVG), valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* tasto_history_panel() {
  History& history = TheHistory();
  tasto::history::Progress progress;
  tasto::history::Status status;
  const std::string path = std::string(kFolder) + tasto::history::kStoreName;
  if (tasto::history::LoadProgress(path, progress, status) || status.failure == tasto::history::Failure::kCannotOpen)
    history.panel = tasto::history::HtmlPanel(progress, history.picture);
  else
    history.panel = "<p>" + tasto::history::EscapeXml(tasto::history::DescribeFailure(status)) + "</p>\n";
  if (!history.said.empty())
    history.panel = "<p class=\"failure\">" + tasto::history::EscapeXml(history.said) + "</p>\n" + history.panel;
  return history.panel.c_str();
}

}  // extern "C"

int main() { return 0; }
