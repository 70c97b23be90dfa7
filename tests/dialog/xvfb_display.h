// A private X display for one test process: Xvfb picks a free display
// number itself (-displayfd), so test processes can run side by side.
#pragma once

#include <sys/types.h>

#include <string>

class XvfbDisplay {
  public:
    XvfbDisplay() = default;
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // Starts the server with one screen of the given size; on success the
    // display name (":N") is in Name(). False with the reason on stderr.
    bool Start(int width, int height);

    const std::string& Name() const { return m_name; }

  private:
    pid_t m_pid = -1;
    std::string m_name;
};
