// The command-line tool's messages in the user's language, through gettext.
//
// Messages are written in English in the code; the catalog of a language
// gives them in that language. Until UseUserLanguage is called every message
// stays as written, so a process that never calls it (the dialog, the tests
// of the layers below the tool) sees the same text under every locale.
#pragma once

#include <string>

// The text domain, and the name of the catalog files (vantrel-cli.mo).
inline constexpr const char* messageDomain = "vantrel-cli";

// Sets the locale from the environment (LANG, LC_ALL, LC_MESSAGES), so that
// the system's own reasons follow it too, and binds the catalog: the one
// beside the program when it runs from the build tree (locale/ in its
// folder), else the installed one, found relative to the program as the
// modules are. Numbers keep the C locale's form: the images and the JSON
// written must not change with the user's decimal comma.
void UseUserLanguage();

// The message in the user's language, or `message` itself when no catalog
// gives one (or UseUserLanguage was not called).
const char* Translated(const char* message) __attribute__((format_arg(1)));

// The singular or plural form for `count`, as the language counts.
const char* TranslatedPlural(const char* singular, const char* plural, unsigned long count)
    __attribute__((format_arg(1))) __attribute__((format_arg(2)));

// Marks a message kept in a table for the catalog, to be passed through
// Translated where it is shown.
constexpr const char* MarkedForTranslation(const char* message) {
    return message;
}

// printf into a string; the format usually comes from Translated.
std::string FormattedText(const char* format, ...) __attribute__((format(printf, 1, 2)));
