// Code under test in this process speaks the tool's Japanese, as the tool
// does under ja_JP.UTF-8, for as long as the object lives: for tests that
// check the Japanese texts of the code they call directly.
#pragma once

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "translated_text.h"

class JapaneseMessages {
  public:
    JapaneseMessages() {
        if (const char* was = std::getenv("LC_ALL")) {
            previous = was;
        }
        setenv("LC_ALL", "ja_JP.UTF-8", 1);
        UseUserLanguage();  // the catalog beside the test program, as beside the tool
    }
    ~JapaneseMessages() {
        std::setlocale(LC_ALL, "C");  // the messages are as written again
        if (previous) {
            setenv("LC_ALL", previous->c_str(), 1);
        } else {
            unsetenv("LC_ALL");
        }
    }
    JapaneseMessages(const JapaneseMessages&) = delete;
    JapaneseMessages& operator=(const JapaneseMessages&) = delete;

  private:
    std::optional<std::string> previous;
};
