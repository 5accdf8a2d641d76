// The translation of the hosts' messages (gettext, text domain "tastopisarz"; English in the
// code, the Polish catalogue built from po/pl.po). Any layer may word a message the user
// reads through Tr; a host binds the catalogue once at its start (app::SetUpMessages), and
// until then, or where no catalogue has the message, Tr gives the message itself.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace text {

inline constexpr const char* kMessageDomain = "tastopisarz";

const char* Tr(const char* message);
inline std::string TrS(const char* message) { return Tr(message); }
// Marks a text that is translated where it is used (xgettext takes it as it takes Tr).
constexpr const char* ToTranslate(const char* message) { return message; }

// The translation of message with each %s replaced by the next of args, in order.
std::string Tr(const char* message, std::initializer_list<std::string_view> args);

// Where there is no gettext to load a catalogue (the page), a compiled catalogue (the bytes
// of a .mo file, which must outlive every use) that Tr looks messages up in from now on, in
// place of gettext's; empty: none again.
void UseCatalogue(std::string_view mo);

}  // namespace text
