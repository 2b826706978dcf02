// What the replay page and the live page are made of alike: a template with
// the shared style, the sheet's markup and drawing script, the page's own
// script and its data filled in, and the sheet's geometry as the scripts
// draw it.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace Pebblon::Referee {

// The template `html` with its marks filled: the style, the sheet's markup and script,
// `script`, and `data` as JSON that cannot end its script element.
std::string fillPage(const char* html, const char* script, const nlohmann::json& data);

// The sheet in the record's frame, reaching back to `releaseY` (m): the
// newer servers release a stone further from the house.
nlohmann::json sheetJson(double releaseY);

}  // namespace Pebblon::Referee
