// A self-contained HTML page that replays the games of a match shot by shot:
// the sheet as inline SVG, the game data as JSON and a small script, nothing
// fetched from anywhere. Records without stone paths replay too, showing the
// stones where they came to rest after each shot.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Pebblon::Referee {

// The part of a game record (one line of games.jsonl) that the page shows:
// the conversation is left out, the implied miss of every shot added.
// Throws std::runtime_error when the record lacks what a replay needs.
nlohmann::json replayGame(const nlohmann::json& record);

// The page for these games (each made by replayGame).
std::string replayPage(const std::vector<nlohmann::json>& games);

// Reads game records, one JSON object per line (blank lines skipped), and
// appends them. Returns false with a message naming the line on malformed input.
bool readRecords(std::istream& in, const std::string& name, std::vector<nlohmann::json>* records, std::string* error);

// Writes the page so that a reader never sees half of it: into a temporary
// file beside `file`, then renamed over it.
bool writeReplayPage(const std::vector<nlohmann::json>& games, const std::string& file, std::string* error);

}  // namespace Pebblon::Referee
