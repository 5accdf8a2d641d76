// The names the views give to what the history holds: levels, grades, keys and modifiers.
#pragma once

#include <cstdint>
#include <string>

namespace tasto::history {

// "Poziom I" lessons 1-21, "Poziom II" 22-30, "Poziom III" 31-35: 1, 2 or 3.
int LevelOf(int lesson);
// The grade's rank, 1 "niedostateczna" .. 6 "celująca"; 0 for an unknown text.
int GradeRank(const std::string& grade);

// The character a key and modifier set types, as UTF-8 ("f", "F", "ą", "Spacja"), or the
// key's name with its modifiers when no character of the course is typed so.
std::string KeyLabel(std::uint8_t key, std::uint8_t mods);
// "lewy Shift", "prawy Alt", …: the modifiers of a set, joined by " + "; empty for none.
std::string ModifierNames(std::uint8_t mods);
// A count with its noun in the Polish form the number asks for: one for 1 ("1 błąd"), few for
// 2-4, 22-24, … but 12-14 ("3 błędy"), many for the rest ("5 błędów", "12 błędów").
std::string CountText(std::uint64_t count, const char* one, const char* few, const char* many);
// Which Alt typed the Polish letters, in a few words: "prawy Alt" (right-alt), "Alt drugiej
// ręki" (other-hand-alt); empty for a rule not known.
std::string AltRuleLabel(const std::string& rule);
// "1 raz", "2 razy", "5 razy".
std::string TimesText(std::uint64_t count);

}  // namespace tasto::history
