// The user's locale, for the toolkit's own texts: the file choosers' and
// message boxes' buttons follow the user's language, while the program's own
// texts are Japanese whatever it is.
#pragma once

#include <memory>

class wxLocale;

// Sets the process's locale from the environment (LC_ALL, LC_MESSAGES, LANG)
// and loads the toolkit's translations for it. A language the system has no
// locale for leaves the toolkit's texts as they are, without a complaint.
// The locale stays in force while the returned object lives.
std::unique_ptr<wxLocale> UseUserLocale();
