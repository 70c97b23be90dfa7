/*
 * Breaks the moment down with the reentrant gmtime_r or localtime_r, then formats it into 64
 * bytes, terminator included.
 */
#include "time_text.h"

std::string TimeText(std::time_t when, const char* format, TimeZone zone) {
    std::tm parts{};
    const bool brokenDown = zone == TimeZone::Utc ? gmtime_r(&when, &parts) != nullptr
                                                  : localtime_r(&when, &parts) != nullptr;
    char text[64] = "";
    if (brokenDown) {
        std::strftime(text, sizeof text, format, &parts);
    }
    return text;
}
