#pragma once

// Where the program's help lives. Seekstrip ships its help as an HTML page beside the
// executable (in the build folder too) or in its installed data folder; the "website"
// that Online Help and the About box open is that page's file:// address.

#include <QString>

namespace platform {

// The program's website address: the help page's file:// address.
QString WebsiteAddress();
// The help page's section on adding a search engine (the website address + an anchor).
QString EngineHelpAddress();

// The help page's file:// address for a program whose executable lives in programDir:
// the page beside it, else the installed one in programDir/../share/seekstrip, else the
// address beside it anyway. WebsiteAddress() asks this for the running executable.
QString HelpPageAddressFor(const QString& programDir);

} // namespace platform
