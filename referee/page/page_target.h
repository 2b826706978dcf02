// Where a replay page may go. A page written over a records file would
// destroy the only proof of a match, so that is always refused; any other
// existing file is replaced only when it is a page itself (its name ends in
// .html or .htm) or when the user forces it.
#pragma once

#include <string>
#include <vector>

namespace Pebblon::Referee {

// Whether the page may be written to `page`, given the records files in
// play (which need not exist yet). Says why not.
bool pageMayReplace(const std::string& page, const std::vector<std::string>& records, bool force, std::string* problem);

}  // namespace Pebblon::Referee
