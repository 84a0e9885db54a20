// Entry names as the archive stores them: text for ASCII names, the two-part form
// (a text part any reader shows, then the UCS-2 name encoded) for the others.
#pragma once

#include <string>

// The bytes of the name field for a name in UTF-8 with '/' between directories.
// Names of ASCII characters only, and names that are not UTF-8, are stored as
// they are (with '\' between directories); *twoPart says which form was made.
std::string storedNameOf(const std::string& name, bool* twoPart);

