// A moment written by strftime's format, in the user's time zone or in UTC.
#pragma once

#include <ctime>
#include <string>

enum class TimeZone { Local, Utc };

// Empty when the moment cannot be broken down or does not fit the text.
std::string TimeText(std::time_t when, const char* format, TimeZone zone);
