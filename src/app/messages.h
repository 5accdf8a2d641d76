// The host's messages in the user's language (gettext, text domain "tastopisarz"; English in
// the code, the Polish catalogue built from po/pl.po). The programs call SetUpMessages once,
// first thing; Tr then gives a message's translation, or the message itself.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tasto::app {

// Takes the language from the environment (LC_ALL, LC_MESSAGES, LANG, LANGUAGE, as every
// program does) and finds the catalogue relative to the executable: locale/ beside it in a
// build folder, ../share/locale from an installed bin/. Where the locale named is not
// installed on the machine (a pl_PL.UTF-8 that was never generated), the language is still
// taken from its name, the rest of the locale being C.UTF-8.
void SetUpMessages(const std::string& executable);

const char* Tr(const char* message);
inline std::string TrS(const char* message) { return Tr(message); }
// Marks a text that is translated where it is used (xgettext takes it as it takes Tr).
constexpr const char* ToTranslate(const char* message) { return message; }

// The translation of message with each %s replaced by the next of args, in order.
std::string Tr(const char* message, std::initializer_list<std::string_view> args);

}  // namespace tasto::app
