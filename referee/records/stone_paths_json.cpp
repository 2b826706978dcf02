#include "referee/records/stone_paths_json.h"

namespace Pebblon::Referee {

nlohmann::json shotPathsJson(const ShotPaths& paths) {
    nlohmann::json stones = nlohmann::json::array();
    for (const StonePath& path : paths.stones) {
        if (path.points.empty()) continue;
        // Steps between samples are a few characters where absolute points
        // take five or six: the record stays about half as large.
        nlohmann::json steps = nlohmann::json::array();
        for (size_t i = 1; i < path.points.size(); ++i) {
            steps.push_back(path.points[i].x - path.points[i - 1].x);
            steps.push_back(path.points[i].y - path.points[i - 1].y);
        }
        nlohmann::json stone = {{"slot", path.slot},
                                {"from", path.firstSample},
                                {"start", {path.points.front().x, path.points.front().y}},
                                {"steps", std::move(steps)}};
        if (path.leftAtMs >= 0) stone["left_ms"] = path.leftAtMs;
        stones.push_back(std::move(stone));
    }
    return {{"ms", paths.sampleMs}, {"stones", std::move(stones)}};
}

}  // namespace Pebblon::Referee
