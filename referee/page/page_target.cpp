/*
 * Decides whether a replay page may be written to a path. Records named by the caller are compared
 * first, then the target's type, contents and name are looked at; only the last of these refusals
 * yields to `force`.
 */
#include "referee/page/page_target.h"

#include <filesystem>
#include <fstream>

namespace Pebblon::Referee {
namespace {

namespace fs = std::filesystem;

// A file that opens with a JSON object is a records file (a page opens with
// markup); reading its first bytes is enough to tell.
bool holdsRecords(const fs::path& file) {
    // Leading blanks are skipped, so "\n {" counts as records; an empty file does not.
    std::ifstream in(file, std::ios::binary);
    char c = 0;
    while (in.get(c))
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return c == '{';
    return false;
}

bool isPageName(const fs::path& file) {
    std::string extension = file.extension().string();
    // tolower is undefined for negative values, hence the cast to unsigned char.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".html" || extension == ".htm";
}

// Two existing paths are compared as files, so links are seen through; otherwise the normalised
// paths are compared.
bool sameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
    return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

}  // namespace

bool pageMayReplace(const std::string& page, const std::vector<std::string>& records, bool force,
                    std::string* problem) {
    const fs::path target(page);
    // Comes before the existence test, as records still to be written must be protected too.
    for (const std::string& file : records)
        if (file != "-" && sameFile(target, file)) {
            *problem = page + " is the records file " + file + "; a page must not replace records";
            return false;
        }
    std::error_code ec;
    if (!fs::exists(target, ec)) return true;
    if (!fs::is_regular_file(target, ec)) {
        *problem = page + " exists and is not a regular file";
        return false;
    }
    if (holdsRecords(target)) {
        *problem = page + " holds game records; a page must not replace records";
        return false;
    }
    if (!isPageName(target) && !force) {
        *problem = page + " exists and is not an .html page: give --force to replace it";
        return false;
    }
    return true;
}

}  // namespace Pebblon::Referee
