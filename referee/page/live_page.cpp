/*
 * Fills the shared page template for a running match with the sheet, drawn back to the server's
 * release point, and the match id, where an empty id becomes JSON null.
 */
#include "referee/page/live_page.h"

#include "referee/page/page_template.h"
#include "referee/page/replay_page_assets.h"
#include "referee/physics/server_frame.h"

namespace Pebblon::Referee {

std::string livePage(const std::string& matchId) {
    const nlohmann::json data = {{"sheet", sheetJson(serverReleaseInRecord().y)},
                                 {"server_frame", {{"tee_y", SERVER_TEE_Y}}},
                                 {"match", matchId.empty() ? nlohmann::json() : nlohmann::json(matchId)}};
    return fillPage(LIVE_PAGE_HTML, LIVE_PAGE_JS, data);
}

}  // namespace Pebblon::Referee
