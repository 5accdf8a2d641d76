/*
 * Writes runs and key totals as JSON or CSV, and reads the JSON back into runs. The writers build
 * one string in memory and leave quoting to JsonString and CsvField. Reading has two stages:
 * Parser checks the syntax and builds a tree of Value nodes, then ParseExport looks fields up by
 * name and checks their kinds and ranges before it fills a StoredRun. Only the "runs" list is read
 * back; the key totals and each run's level are ignored. The import is all or nothing: one bad run
 * empties the result and is named in the error.
 */
#include "history/export.h"

#include <cstdio>
#include <map>
#include <memory>

#include "config/host_preferences.h"

namespace tasto::history {

// Escapes the quote, the backslash and control characters, and passes other bytes, UTF-8 included,
// through unchanged. The loop variable is unsigned because the bytes of a Polish letter could
// otherwise be negative and be taken for control characters.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside: a"b becomes "a""b". An empty field stays empty.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// The field names of a run are the ones ParseExport looks up, so a rename must be made in both
// places; otherwise a required field is reported missing and an optional one silently reads as
// zero or empty.
std::string ExportJson(const std::vector<StoredRun>& runs, const std::vector<KeyTotal>& keys) {
  std::string out = "{\"format\": \"tastopisarz-historia\", \"version\": 1,\n\"runs\": [";
  // Gives digits even for an 8-bit value, which would be added as a raw character if it were
  // appended directly.
  const auto n = [](auto value) { return std::to_string(value); };
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const StoredRun& r = runs[i];
    // The separator goes before every run but the first, since Parser refuses a comma with nothing
    // after it.
    out += i ? ",\n" : "\n";
    out += "{\"uid\": " + JsonString(r.uid) + ", \"at\": " + n(r.at) + ", \"local\": " + JsonString(r.local) +
           ", \"lesson\": " + n(r.lesson) + ", \"level\": " + n(LevelOf(r.lesson)) +
           ", \"mode\": " + n(r.mode) + ", \"aborted\": " + (r.aborted ? "true" : "false") +
           ", \"characters\": " + n(r.characters) + ", \"errors\": " + n(r.errors) +
           ", \"hundredths\": " + n(r.hundredths) + ", \"speed\": " + n(r.speed) +
           ", \"precision\": " + n(r.precision) + ", \"grade\": " + JsonString(r.grade) +
           ", \"polish\": " + n(r.polish) + ", \"altRule\": " + JsonString(r.altRule) +
           ", \"elapsed\": " + n(r.elapsed) + ", \"backspaces\": " + n(r.tally.backspaces) +
           ",\n \"keyStats\": [";
    for (std::size_t k = 0; k < r.tally.keys.size(); ++k) {
      const KeyTally& t = r.tally.keys[k];
      out += std::string(k ? ", " : "") + "{\"key\": " + n(t.key) + ", \"mods\": " + n(t.mods) +
             ", \"presses\": " + n(t.presses) + ", \"errors\": " + n(t.errors) +
             ", \"ms\": " + n(t.milliseconds) + "}";
    }
    out += "],\n \"wrong\": [";
    for (std::size_t k = 0; k < r.tally.wrong.size(); ++k) {
      const WrongPress& w = r.tally.wrong[k];
      out += std::string(k ? ", " : "") + "{\"key\": " + n(w.key) + ", \"mods\": " + n(w.mods) +
             ", \"pressedKey\": " + n(w.pressedKey) + ", \"pressedMods\": " + n(w.pressedMods) +
             ", \"count\": " + n(w.count) + "}";
    }
    out += "]}";
  }
  out += "\n],\n\"keys\": [";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const KeyTotal& k = keys[i];
    out += std::string(i ? "," : "") + "\n{\"key\": " + n(k.key) + ", \"mods\": " + n(k.mods) +
           ", \"label\": " + JsonString(KeyLabel(k.key, k.mods)) + ", \"presses\": " + n(k.presses) +
           ", \"errors\": " + n(k.errors) + ", \"ms\": " + n(k.milliseconds) + "}";
  }
  return out + "\n]}\n";
}

// The fields of a row must keep the order of the header's 14 names. For an aborted run the column
// "setne" holds elapsed instead of hundredths; the JSON export keeps both.
std::string RunsCsv(const std::vector<StoredRun>& runs) {
  std::string out =
      "data,lekcja,poziom,tryb,przerwany,znaki,bledy,setne,predkosc,precyzja,ocena,polskie_litery,alt,uid\n";
  for (const StoredRun& r : runs) {
    out += CsvField(r.local) + "," + std::to_string(r.lesson) + "," + std::to_string(LevelOf(r.lesson)) +
           "," + std::to_string(r.mode) + "," + (r.aborted ? "1" : "0") + "," + std::to_string(r.characters) +
           "," + std::to_string(r.errors) + "," + std::to_string(r.aborted ? r.elapsed : r.hundredths) + "," +
           std::to_string(r.speed) + "," + std::to_string(r.precision) + "," + CsvField(r.grade) + "," +
           std::to_string(r.polish) + "," + CsvField(r.altRule) + "," + CsvField(r.uid) + "\n";
  }
  return out;
}

// The label goes through CsvField because a comma or quote in it would otherwise break the row.
std::string KeysCsv(const std::vector<KeyTotal>& keys) {
  std::string out = "klawisz,modyfikatory,znak,nacisniecia,bledy,ms\n";
  for (const KeyTotal& k : keys) {
    out += std::to_string(k.key) + "," + std::to_string(k.mods) + "," + CsvField(KeyLabel(k.key, k.mods)) +
           "," + std::to_string(k.presses) + "," + std::to_string(k.errors) + "," +
           std::to_string(k.milliseconds) + "\n";
  }
  return out;
}

namespace {

// A JSON value, as far as an export needs: objects, arrays, strings, numbers, true, false, null.
struct Value {
  // Tells which of the members below holds the value; the others keep their defaults. Starting as
  // kNull lets the literal null be accepted without setting anything.
  enum Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = kNull;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<Value> items;
  std::map<std::string, Value> members;
};

// A recursive descent parser over one string. at_ is the next unread byte and does not pass the
// end of the text. The text is held by reference, so it must outlive the parser, and one object
// serves one Parse, since neither at_ nor error_ is reset.
class Parser {
 public:
  explicit Parser(const std::string& text) : s_(text) {}
  bool Parse(Value& value, std::string& error) {
    if (!ParseValue(value, 0) || (Skip(), at_ != s_.size())) {
      if (error_.empty()) error_ = "unexpected text";
      int line = 1;
      for (std::size_t i = 0; i < at_ && i < s_.size(); ++i) line += s_[i] == '\n';
      error = "wiersz " + std::to_string(line) + ": " + error_;
      return false;
    }
    return true;
  }

 private:
  void Skip() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\n' || s_[at_] == '\r' || s_[at_] == '\t'))
      ++at_;
  }
  // The first reason wins, because the innermost call knows best what went wrong. The false it
  // returns lets callers fail in one statement.
  bool Fail(const std::string& what) {
    if (error_.empty()) error_ = what;
    return false;
  }
  bool Literal(const char* word) {
    const std::string w = word;
    // compare takes at most what is left of the text, so a cut-off "tru" at the end simply
    // differs.
    if (s_.compare(at_, w.size(), w) != 0) return Fail("nieznana wartość");
    at_ += w.size();
    return true;
  }
  // Needs at_ on the opening quote, which both callers have checked, and leaves it just after the
  // closing one.
  bool ParseString(std::string& out) {
    ++at_;  // the opening quote
    while (at_ < s_.size() && s_[at_] != '"') {
      char c = s_[at_++];
      // JSON allows control characters in a string only as escapes. The cast keeps the bytes of
      // UTF-8 letters from counting as negative.
      if (static_cast<unsigned char>(c) < 0x20) return Fail("znak sterujący w napisie");
      if (c == '\\') {
        // A backslash as the last byte leaves the loop, and the check after it reports the string
        // as unterminated.
        if (at_ >= s_.size()) break;
        c = s_[at_++];
        switch (c) {
          case 'n': out += '\n'; break;
          case 't': out += '\t'; break;
          case 'r': out += '\r'; break;
          case 'b': out += '\b'; break;
          case 'f': out += '\f'; break;
          case 'u': {
            if (at_ + 4 > s_.size()) return Fail("niepełne \\u");
            const unsigned code = static_cast<unsigned>(std::stoul(s_.substr(at_, 4), nullptr, 16));
            at_ += 4;
            if (code < 0x80) {
              out += static_cast<char>(code);
            } else if (code < 0x800) {
              // Two bytes of UTF-8, the upper bits first and then the low six: 0x142 (ł) gives
              // 0xc5 0x82.
              out += static_cast<char>(0xc0 | (code >> 6));
              out += static_cast<char>(0x80 | (code & 0x3f));
            } else {
              out += static_cast<char>(0xe0 | (code >> 12));
              out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
              out += static_cast<char>(0x80 | (code & 0x3f));
            }
            break;
          }
          // The quote, the backslash and the slash stand for themselves.
          default: out += c;
        }
      } else {
        out += c;
      }
    }
    // The loop ends at the closing quote or at the end of the text; this tells the two apart.
    if (at_ >= s_.size()) return Fail("niezakończony napis");
    ++at_;
    return true;
  }
  // Reads one value of any kind and leaves at_ just after it. depth bounds the recursion, so a
  // file of endless brackets cannot exhaust the stack. An export stays far below the limit: the
  // root is 0, the list of runs 1, a run 2, its keyStats 3, a row 4 and a number in it 5.
  bool ParseValue(Value& value, int depth) {
    if (depth > 16) return Fail("zbyt głęboko zagnieżdżone");
    Skip();
    if (at_ >= s_.size()) return Fail("nieoczekiwany koniec pliku");
    const char c = s_[at_];
    if (c == '{') {
      value.kind = Value::kObject;
      ++at_;
      Skip();
      // The empty object is settled before the loop, because the loop demands a name on each turn;
      // that is also what refuses {"a": 1,}.
      if (at_ < s_.size() && s_[at_] == '}') return ++at_, true;
      for (;;) {
        Skip();
        if (at_ >= s_.size() || s_[at_] != '"') return Fail("oczekiwano nazwy pola");
        std::string name;
        if (!ParseString(name)) return false;
        Skip();
        if (at_ >= s_.size() || s_[at_] != ':') return Fail("oczekiwano ':'");
        ++at_;
        if (!ParseValue(value.members[name], depth + 1)) return false;
        Skip();
        if (at_ < s_.size() && s_[at_] == ',') {
          ++at_;
          continue;
        }
        if (at_ < s_.size() && s_[at_] == '}') return ++at_, true;
        return Fail("oczekiwano ',' lub '}'");
      }
    }
    if (c == '[') {
      value.kind = Value::kArray;
      ++at_;
      Skip();
      if (at_ < s_.size() && s_[at_] == ']') return ++at_, true;
      for (;;) {
        // The element is added first and parsed in place. The reference to it stays valid because
        // the nested call grows only that element's own lists, not this one.
        value.items.emplace_back();
        if (!ParseValue(value.items.back(), depth + 1)) return false;
        Skip();
        if (at_ < s_.size() && s_[at_] == ',') {
          ++at_;
          continue;
        }
        if (at_ < s_.size() && s_[at_] == ']') return ++at_, true;
        return Fail("oczekiwano ',' lub ']'");
      }
    }
    if (c == '"') {
      value.kind = Value::kString;
      return ParseString(value.text);
    }
    if (c == 't') return value.kind = Value::kBool, value.boolean = true, Literal("true");
    if (c == 'f') return value.kind = Value::kBool, Literal("false");
    if (c == 'n') return Literal("null");
    // Takes the longest stretch of characters that can occur in a number; an empty stretch means
    // that no value starts here.
    std::size_t end = at_;
    while (end < s_.size() && std::string_view("+-0123456789.eE").find(s_[end]) != std::string_view::npos)
      ++end;
    if (end == at_) return Fail("nieoczekiwany znak");
    // stod throws for text such as "-" and for a number beyond a double such as 1e999. Both become
    // an ordinary failure, with at_ still at the start of the number so that its line is reported.
    try {
      value.number = std::stod(s_.substr(at_, end - at_));
    } catch (...) {
      return Fail("zła liczba");
    }
    value.kind = Value::kNumber;
    at_ = end;
    return true;
  }

  const std::string& s_;
  std::size_t at_ = 0;
  std::string error_;
};

}  // namespace

// Whatever runs held before is dropped, even when the import fails. error is written only when the
// result is false.
bool ParseExport(const std::string& json, std::vector<StoredRun>& runs, std::string& error) {
  runs.clear();
  Value root;
  if (!Parser(json).Parse(root, error)) return false;
  const auto member = [](const Value& object, const char* name) -> const Value* {
    const auto found = object.members.find(name);
    return found == object.members.end() ? nullptr : &found->second;
  };
  const Value* list = root.kind == Value::kObject ? member(root, "runs") : nullptr;
  if (!list || list->kind != Value::kArray) {
    error = "to nie jest eksport historii (brak listy \"runs\")";
    return false;
  }
  std::string field_error;
  // A whole number field within [low, high].
  const auto number = [&](const Value& object, const char* name, double low, double high, bool required,
                          std::int64_t& out) {
    // An optional field that is absent leaves out as the caller set it, which is zero for every
    // use below.
    const Value* v = member(object, name);
    if (!v) {
      if (required) field_error = std::string("brak pola \"") + name + "\"";
      return !required;
    }
    // The range is tested before the cast, because converting a double that does not fit in 64
    // bits is undefined. The last test refuses fractions: 2.5 is cast to 2, which differs.
    if (v->kind != Value::kNumber || v->number < low || v->number > high ||
        v->number != static_cast<std::int64_t>(v->number)) {
      field_error = std::string("złe pole \"") + name + "\"";
      return false;
    }
    out = static_cast<std::int64_t>(v->number);
    return true;
  };
  // A missing text is accepted and stays empty; one of another kind, null included, is refused.
  const auto text = [&](const Value& object, const char* name, std::string& out) {
    const Value* v = member(object, name);
    if (!v) return true;
    if (v->kind != Value::kString) {
      field_error = std::string("złe pole \"") + name + "\"";
      return false;
    }
    out = v->text;
    return true;
  };
  for (std::size_t i = 0; i < list->items.size(); ++i) {
    const Value& item = list->items[i];
    StoredRun run;
    // Holds the checked numbers until the whole run has passed; the index given to each field in
    // the chain below must match the one it is copied from afterwards.
    std::int64_t v[12] = {};
    bool ok = item.kind == Value::kObject;
    if (!ok) field_error = "przebieg nie jest obiektem";
    // The chain stops at the first failure, so field_error names the first bad field. The limits
    // also ensure that the narrowing casts below lose nothing.
    ok = ok && number(item, "at", 0, 1e13, true, v[0]) && number(item, "lesson", 1, 35, true, v[1]) &&
         number(item, "mode", 1, 4, true, v[2]) && number(item, "characters", 0, 65535, false, v[3]) &&
         number(item, "errors", 0, 65535, false, v[4]) && number(item, "hundredths", 0, 1e9, false, v[5]) &&
         number(item, "speed", 0, 255, false, v[6]) && number(item, "precision", 0, 100, false, v[7]) &&
         number(item, "polish", 0, 2, false, v[8]) && number(item, "elapsed", 0, 1e9, false, v[9]) &&
         number(item, "backspaces", 0, 1e9, false, v[10]) && text(item, "uid", run.uid) &&
         text(item, "local", run.local) && text(item, "grade", run.grade) &&
         text(item, "altRule", run.altRule);
    // An export older than the Alt rule has none: the run's rule stays unknown.
    if (ok && !run.altRule.empty() && !PolishLetterAltNamed(run.altRule)) {
      ok = false;
      field_error = "złe pole \"altRule\"";
    }
    if (ok) {
      // Read leniently: a missing field or one that is not a boolean counts as not aborted and is
      // no error.
      const Value* aborted = member(item, "aborted");
      run.aborted = aborted && aborted->kind == Value::kBool && aborted->boolean;
      run.at = v[0];
      run.lesson = static_cast<int>(v[1]);
      run.mode = static_cast<int>(v[2]);
      run.characters = static_cast<int>(v[3]);
      run.errors = static_cast<int>(v[4]);
      run.hundredths = static_cast<std::uint32_t>(v[5]);
      run.speed = static_cast<int>(v[6]);
      run.precision = static_cast<int>(v[7]);
      run.polish = static_cast<int>(v[8]);
      run.elapsed = static_cast<std::uint32_t>(v[9]);
      run.tally.backspaces = static_cast<std::uint32_t>(v[10]);
      if (run.local.empty()) run.local = LocalTimeText(run.at);
      // Built from the run's own data, so importing the same file again gives the same uid: at
      // 1700000000 and lesson 3 give import-1700000000-3.
      if (run.uid.empty()) run.uid = "import-" + std::to_string(run.at) + "-" + std::to_string(run.lesson);
    }
    // Both lists share the checks of key and mods and differ in the three fields after them. A
    // missing list leaves that part of the tally empty. Once the run has failed the lists are
    // skipped, so the earlier reason stands.
    for (const char* rows : {"keyStats", "wrong"}) {
      const Value* list_of = ok ? member(item, rows) : nullptr;
      if (!list_of) continue;
      if (list_of->kind != Value::kArray) {
        ok = false;
        field_error = std::string("złe pole \"") + rows + "\"";
        break;
      }
      for (const Value& row : list_of->items) {
        std::int64_t k[5] = {};
        const bool keys = std::string(rows) == "keyStats";
        ok = row.kind == Value::kObject && number(row, "key", 1, 255, true, k[0]) &&
             number(row, "mods", 0, 15, true, k[1]);
        // The limit of 4e9 for ms still fits in 32 unsigned bits, whose largest value is
        // 4294967295.
        if (ok && keys)
          ok = number(row, "presses", 0, 1e9, true, k[2]) && number(row, "errors", 0, 1e9, true, k[3]) &&
               number(row, "ms", 0, 4e9, true, k[4]);
        if (ok && !keys)
          ok = number(row, "pressedKey", 0, 255, true, k[2]) &&
               number(row, "pressedMods", 0, 15, true, k[3]) && number(row, "count", 0, 1e9, true, k[4]);
        if (!ok) {
          // A failed field check has already left its own reason; the general one is needed when
          // the row is not an object at all.
          if (field_error.empty()) field_error = std::string("zły wiersz w \"") + rows + "\"";
          break;
        }
        const auto u8 = [](std::int64_t x) { return static_cast<std::uint8_t>(x); };
        const auto u32 = [](std::int64_t x) { return static_cast<std::uint32_t>(x); };
        // The values are given by position, so the slots of k must follow the member order of the
        // tally's structs.
        if (keys)
          run.tally.keys.push_back({u8(k[0]), u8(k[1]), u32(k[2]), u32(k[3]), u32(k[4])});
        else
          run.tally.wrong.push_back({u8(k[0]), u8(k[1]), u8(k[2]), u8(k[3]), u32(k[4])});
      }
      if (!ok) break;
    }
    // The message counts runs from 1. Runs already read are dropped too, so the caller does not
    // get part of a file.
    if (!ok) {
      error = "przebieg " + std::to_string(i + 1) + ": " + field_error;
      runs.clear();
      return false;
    }
    runs.push_back(std::move(run));
  }
  return true;
}

}  // namespace tasto::history
