// The host's messages in the user's language (text/messages.h). The programs call
// SetUpMessages once, first thing; Tr then gives a message's translation, or the message itself.
#pragma once

#include <string>

#include "text/messages.h"

namespace tasto::app {

// Takes the language from the environment (LC_ALL, LC_MESSAGES, LANG, LANGUAGE, as every
// program does) and finds the catalogue relative to the executable: locale/ beside it in a
// build folder, ../share/locale from an installed bin/. Where the locale named is not
// installed on the machine (a pl_PL.UTF-8 that was never generated), the language is still
// taken from its name, the rest of the locale being C.UTF-8.
void SetUpMessages(const std::string& executable);

using text::ToTranslate;
using text::Tr;
using text::TrS;

}  // namespace tasto::app
