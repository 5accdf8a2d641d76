// The history as data: a JSON export (an object whose "runs" is a list with one object a run,
// numbers as JSON numbers, each run with its key rows, and whose "keys" holds the totals per
// key), CSV tables of runs and of key totals, and reading a JSON export back for an import.
#pragma once

#include <string>
#include <vector>

#include "history/history_store.h"
#include "history/labels.h"
#include "history/stored_run.h"

namespace tasto::history {

// runs with their key rows.
std::string ExportJson(const std::vector<StoredRun>& runs, const std::vector<KeyTotal>& keys);
std::string RunsCsv(const std::vector<StoredRun>& runs);
std::string KeysCsv(const std::vector<KeyTotal>& keys);

// The runs of a JSON export; false with a message (with the place) in error on anything else.
bool ParseExport(const std::string& json, std::vector<StoredRun>& runs, std::string& error);

// A CSV field, quoted when it holds a separator, a quote or a line break.
std::string CsvField(const std::string& text);
// A JSON string literal.
std::string JsonString(const std::string& text);

}  // namespace tasto::history
