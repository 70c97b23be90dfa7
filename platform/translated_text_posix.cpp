#include "translated_text.h"

#include <libintl.h>
#include <unistd.h>

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "module_loader.h"

namespace {

// Whether UseUserLanguage was called in this process. The flag lives in the C
// library's own state (the default text domain), so that the modules, which
// carry their own copy of this code, translate as the program does.
bool Translating() {
    const char* domain = textdomain(nullptr);
    return domain != nullptr && std::strcmp(domain, messageDomain) == 0;
}

}  // namespace

void UseUserLanguage() {
    if (std::setlocale(LC_ALL, "") == nullptr) {
        return;  // an unknown locale: the messages stay as written
    }
    std::setlocale(LC_NUMERIC, "C");
    const std::string programFolder = ProgramFolder();
    if (!programFolder.empty()) {
        const std::string besideProgram = programFolder + "locale";
        const std::string installed = programFolder + VANTREL_LOCALE_DIR_FROM_PROGRAM;
        bindtextdomain(messageDomain, access(besideProgram.c_str(), F_OK) == 0
                                          ? besideProgram.c_str()
                                          : installed.c_str());
    }
    textdomain(messageDomain);
}

const char* Translated(const char* message) {
    return Translating() ? dgettext(messageDomain, message) : message;
}

const char* TranslatedPlural(const char* singular, const char* plural, unsigned long count) {
    if (Translating()) {
        return dngettext(messageDomain, singular, plural, count);
    }
    return count == 1 ? singular : plural;
}

std::string FormattedText(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0) {
        return {};
    }
    if (static_cast<std::size_t>(length) < sizeof buffer) {
        return std::string(buffer, static_cast<std::size_t>(length));
    }
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    text.resize(static_cast<std::size_t>(length));
    return text;
}
