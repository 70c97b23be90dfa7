// Opens its one argument with the desktop's default application and exits:
// 0 when an application was started, 1 when none was. Tests run it in a
// fresh process so the desktop's application registry is read anew.
#include "desktop_launcher.h"

int main(int argc, char** argv) {
    return argc == 2 && OpenWithDefaultApplication(argv[1]) ? 0 : 1;
}
