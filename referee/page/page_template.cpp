#include "referee/page/page_template.h"

#include <stdexcept>

#include "referee/page/replay_page_assets.h"
#include "referee/physics/sheet_geometry.h"

namespace Pebblon::Referee {
namespace {

void replaceOnce(std::string& text, const std::string& mark, const std::string& with) {
    const size_t at = text.find(mark);
    if (at == std::string::npos) throw std::logic_error("page template lacks " + mark);
    text.replace(at, mark.size(), with);
}

// JSON inside a script element: "</script", "<!--" and the like would end or
// bend the element, and U+2028/U+2029 end a line in older script parsers.
// Outside strings JSON has none of these characters, so escaping them where
// they stand keeps the same data.
std::string scriptSafe(const std::string& text) {
    std::string safe;
    safe.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<') safe += "\\u003c";
        else if (c == '>') safe += "\\u003e";
        else if (c == '&') safe += "\\u0026";
        else if (c == '\xe2' && (text.compare(i + 1, 2, "\x80\xa8") == 0 || text.compare(i + 1, 2, "\x80\xa9") == 0)) {
            safe += text[i + 2] == '\xa8' ? "\\u2028" : "\\u2029";
            i += 2;
        } else safe += c;
    }
    return safe;
}

}  // namespace

std::string fillPage(const char* html, const char* script, const nlohmann::json& data) {
    std::string page = html;
    replaceOnce(page, "/*PAGE_STYLE*/", PAGE_CSS);
    replaceOnce(page, "  <!--SHEET_VIEW-->\n", SHEET_VIEW_HTML);
    replaceOnce(page, "/*SHEET_SCRIPT*/", SHEET_VIEW_JS);
    replaceOnce(page, "/*PAGE_SCRIPT*/", script);
    replaceOnce(page, "/*PAGE_DATA*/", scriptSafe(data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
    return page;
}

nlohmann::json sheetJson(double releaseY) {
    return {{"width", SHEET_WIDTH},
            {"tee_x", TEE_X},
            {"tee_y", TEE_Y},
            {"release_y", releaseY},
            {"hog_y", HOG_LINE_Y},
            {"back_y", BACK_LINE_Y},
            {"house_radius", HOUSE_RADIUS},
            {"stone_radius", STONE_RADIUS_M}};
}

}  // namespace Pebblon::Referee
