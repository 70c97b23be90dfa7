#include "user_locale.h"

#include <wx/intl.h>
#include <wx/log.h>

std::unique_ptr<wxLocale> UseUserLocale() {
    auto locale = std::make_unique<wxLocale>();
    wxLogNull quiet;  // a missing locale is no reason for a message box
    locale->Init(wxLANGUAGE_DEFAULT);
    return locale;
}
