// Opening a file with the desktop's default application, with a handler of
// the test's own registered for BMP files in private XDG folders. The launch
// runs in a fresh process (launcher_probe), which reads that registration anew.
#include "desktop_launcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ui_test_support.h"

namespace {

class DialogLauncher : public ::testing::Test {
  protected:
    void SetUp() override {
        // A viewer that waits for the test's go-ahead, then copies the file it was given.
        const std::string viewer = temp / "viewer.sh";
        std::ofstream(viewer) << "#!/bin/sh\n"
                              << "i=0\n"
                              << "while [ ! -e '" << (temp / "go") << "' ] && [ $i -lt 200 ]; do\n"
                              << "  sleep 0.05; i=$((i+1))\n"
                              << "done\n"
                              << "cp \"$1\" '" << (temp / "opened.bmp") << "'\n";
        chmod(viewer.c_str(), 0755);
        std::filesystem::create_directories(temp.Path() / "data/applications");
        std::filesystem::create_directories(temp.Path() / "config");
        std::ofstream(temp / "data/applications/vantrel-test-viewer.desktop")
            << "[Desktop Entry]\nType=Application\nName=Test viewer\n"
            << "Exec=" << viewer << " %f\nMimeType=image/bmp;\n";
        std::ofstream(temp / "config/mimeapps.list")
            << "[Default Applications]\nimage/bmp=vantrel-test-viewer.desktop\n";
        // Inherited by the probe.
        setenv("XDG_DATA_HOME", (temp / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (temp / "config").c_str(), 1);
    }

    TempDir temp;
};

TEST_F(DialogLauncher, OpensTheFileWithoutShellOrWaiting) {
    // Quotes, blanks and shell syntax are part of the name and nothing else.
    const std::string symbol = temp / "it's \"a\" $(touch pwned) ; `touch pwned` & x.bmp";
    const std::vector<std::uint8_t> bytes = SeededBytes(200, 11);
    WriteBytes(symbol, bytes);

    ASSERT_EQ(RunProgram({VANTREL_LAUNCHER_PROBE, symbol}), 0);
    // Back before the viewer did anything: the launcher does not wait for it.
    EXPECT_FALSE(std::filesystem::exists(temp / "opened.bmp"));
    std::ofstream(temp / "go") << "";

    EXPECT_TRUE(PollUntil([&] { return std::filesystem::exists(temp / "opened.bmp"); }));
    EXPECT_EQ(ReadBytes(temp / "opened.bmp"), bytes);
    EXPECT_FALSE(std::filesystem::exists(temp / "pwned"));
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(DialogLauncher, WithoutAHandlerItGivesTheDesktopsReason) {
    // No application anywhere, only the type database.
    std::filesystem::create_directories(temp.Path() / "empty");
    const std::string symbol = temp / "symbol.bmp";
    WriteBytes(symbol, SeededBytes(62, 12));
    const std::string reason = CommandOutput(
        "XDG_DATA_DIRS='" + (temp / "empty") + "' XDG_DATA_HOME='" + (temp / "empty") + "' '" +
        VANTREL_LAUNCHER_PROBE + "' '" + symbol + "'; echo \"\nstatus $?\"");
    EXPECT_NE(reason.find("\nstatus 1"), std::string::npos) << reason;
    EXPECT_GT(reason.find('\n'), 0u) << "no reason given";
}

TEST_F(DialogLauncher, EmptyPathOpensNothing) {
    std::string error = "unchanged";
    EXPECT_FALSE(OpenWithDefaultApplication("", &error));
    EXPECT_EQ(error, "");
}

}  // namespace
