// The replay page's template, style and script, built into the program from
// replay_page.html, replay_page.css and replay_page.js beside this file.
#pragma once

namespace Pebblon::Referee {

extern const char* const REPLAY_PAGE_HTML;
extern const char* const REPLAY_PAGE_CSS;
extern const char* const REPLAY_PAGE_JS;

}  // namespace Pebblon::Referee
