// The pages' templates, style and scripts, built into the program from the
// files of the same names beside this one: the replay page
// (replay_page.html, replay_page.js), the live page (live_page.html,
// live_page.js), the style both use (replay_page.css) and the sheet's
// markup and drawing both share (sheet_view.html, sheet_view.js).
#pragma once

namespace Pebblon::Referee {

extern const char* const REPLAY_PAGE_HTML;
extern const char* const REPLAY_PAGE_JS;
extern const char* const LIVE_PAGE_HTML;
extern const char* const LIVE_PAGE_JS;
extern const char* const PAGE_CSS;
extern const char* const SHEET_VIEW_HTML;
extern const char* const SHEET_VIEW_JS;

}  // namespace Pebblon::Referee
