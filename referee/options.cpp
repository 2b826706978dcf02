/*
 * Turns the words of a command line into settings for a match or for a summary. Both parsers walk
 * the words once with an ArgReader, so an option and its values come off the same cursor, and they
 * stop at the first word they refuse, with the reason in the caller's error string. Limits that
 * join several options are checked after the walk, so different options may come in either order.
 * Settings whose option is not given keep what the caller put there.
 */
#include "referee/options.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace Pebblon::Referee {

// The defaults in brackets are plain text: a default changed in the settings must be changed here
// by hand.
const char* const USAGE =
    "usage: pebblon-referee --player-a PLAYER --player-b PLAYER [options]\n"
    "       pebblon-referee summarize [--sprt E0 E1 ALPHA BETA] RECORDS.jsonl...\n"
    "       pebblon-referee replay RECORDS.jsonl... -o PAGE.html\n"
    "\n"
    "PLAYER is builtin:greedy, builtin:draw, or a shell command that speaks the protocol.\n"
    "  --name-a NAME, --name-b NAME  names in progress lines and records\n"
    "  --pairs N               pairs of games, sides swapped within a pair (1)\n"
    "  --games N               stop after N games (sets --pairs to at least N/2 rounded up)\n"
    "  --ends N                ends per game (10)\n"
    "  --extra-ends N          extra ends on a tie before a draw (1)\n"
    "  --time-ms MS            thinking time per side and game (150000)\n"
    "  --margin-ms MS          lateness forgiven past the clock (100)\n"
    "  --ready-timeout-ms MS   time to answer ISREADY (15000)\n"
    "  --seed S                reproduces noise and pairing (default: from the clock)\n"
    "  --noise-across M        sigma of the miss across the line, metres (0.0725)\n"
    "  --noise-along M         sigma of the miss along the line, metres (0.29)\n"
    "  --max-speed V           faster shots are thrown away, m/s (40)\n"
    "  --out DIR               write records (games.jsonl), player stderr and pictures here\n"
    "  --pictures              an SVG picture of every end (needs --out)\n"
    "  --html FILE             a replay page of the games so far, rewritten after every game\n"
    "  --no-paths              leave the stones' paths out of the records (smaller; replays show positions only)\n"
    "  --shard I/N             play only pairs p with p mod N = I - 1 (1 <= I <= N)\n"
    "  --sprt E0 E1 ALPHA BETA stop when decided; bounds in normalised Elo\n"
    "  --grace-ms MS           time a player gets to exit after its input closes (2000)\n";

namespace {

// Bounds --ends and --extra-ends together. Each alone may be up to 16, so 10 and 7 both parse, and
// their sum of 17 is refused after the loop.
constexpr int MAX_ENDS_IN_GAME = 16;

// A cursor over the words. The readers that take a value write to `out` only once it is accepted;
// otherwise they set the error and return false.
class ArgReader {
public:
    ArgReader(const std::vector<std::string>& args, std::string* error) : args_(args), error_(error) {}
    bool done() const { return i_ >= args_.size(); }
    // Does not check for the end: ask done() first.
    const std::string& next() { return args_[i_++]; }

    // Takes the next word whatever it looks like, so that negative numbers such as -3 reach
    // integer() and real().
    bool text(const std::string& option, std::string* out) {
        if (done()) return fail(option + " needs a value");
        *out = next();
        return true;
    }
    // Both limits are inclusive.
    bool integer(const std::string& option, long long low, long long high, int64_t* out) {
        std::string t;
        if (!text(option, &t)) return false;
        char* end = nullptr;
        // strtoll sets errno on overflow but does not clear it on success, so an older error would
        // spoil a good number.
        errno = 0;
        const long long v = std::strtoll(t.c_str(), &end, 10);
        // An empty word would otherwise read as 0, and `*end` catches trailing text as in "12x".
        if (t.empty() || *end || errno || v < low || v > high) return fail(option + ": bad value " + t);
        *out = v;
        return true;
    }
    bool real(const std::string& option, double low, double high, double* out) {
        std::string t;
        if (!text(option, &t)) return false;
        char* end = nullptr;
        const double v = std::strtod(t.c_str(), &end);
        // "nan" parses and passes both range comparisons, as they are false for it; isfinite stops
        // it, and infinities too.
        if (t.empty() || *end || !std::isfinite(v) || v < low || v > high) return fail(option + ": bad value " + t);
        *out = v;
        return true;
    }
    // Takes four words in the order E0 E1 ALPHA BETA; the first bad one ends the reading and
    // leaves `out` as it was.
    bool sprt(std::optional<SprtSettings>* out) {
        SprtSettings s;
        // The floor of 1e-9 keeps out an error rate of zero, for which the test's bounds would be
        // infinite.
        if (!real("--sprt", -1000, 1000, &s.elo0) || !real("--sprt", -1000, 1000, &s.elo1) ||
            !real("--sprt", 1e-9, 0.5, &s.alpha) || !real("--sprt", 1e-9, 0.5, &s.beta))
            return false;
        if (s.elo1 <= s.elo0) return fail("--sprt: E1 must exceed E0");
        *out = s;
        return true;
    }
    // Returns false so that a caller can report and give up in one statement.
    bool fail(const std::string& message) {
        *error_ = message;
        return false;
    }

private:
    // A reference, not a copy: the words must outlive the reader.
    const std::vector<std::string>& args_;
    std::string* error_;
    size_t i_ = 0;
};

}  // namespace

// A repeated option overrides the earlier one. `seedGiven` tells an explicit --seed 0 from no seed
// at all.
bool parseMatchOptions(const std::vector<std::string>& args, MatchSettings* s, bool* seedGiven, std::string* error) {
    ArgReader r(args, error);
    *seedGiven = false;
    // Shared scratch for options whose field is not an int64_t. In the branches below, `&& ((field
    // = n), true)` stores only an accepted number, and the `true` keeps a stored 0, as from
    // --extra-ends 0, from counting as failure.
    int64_t n = 0;
    while (!r.done()) {
        const std::string option = r.next();
        bool ok = true;
        if (option == "--player-a") ok = r.text(option, &s->specA);
        else if (option == "--player-b") ok = r.text(option, &s->specB);
        else if (option == "--name-a") ok = r.text(option, &s->nameA);
        else if (option == "--name-b") ok = r.text(option, &s->nameB);
        else if (option == "--pairs") ok = r.integer(option, 1, 1000000, &n) && ((s->pairs = static_cast<int>(n)), true);
        else if (option == "--games") {
            // The limit is twice that of --pairs, so the pairs derived from it stay within
            // 1000000.
            ok = r.integer(option, 1, 2000000, &n);
            s->games = static_cast<int>(n);
        } else if (option == "--ends") ok = r.integer(option, 1, 16, &n) && ((s->game.ends = static_cast<int>(n)), true);
        else if (option == "--extra-ends")
            ok = r.integer(option, 0, 16, &n) && ((s->game.extraEndsCap = static_cast<int>(n)), true);
        else if (option == "--time-ms") ok = r.integer(option, 1, 1LL << 40, &s->game.thinkingTimeMs);
        else if (option == "--margin-ms") ok = r.integer(option, 0, 1LL << 40, &s->game.timeMarginMs);
        else if (option == "--ready-timeout-ms") ok = r.integer(option, 1, 1LL << 40, &s->game.readyTimeoutMs);
        else if (option == "--seed") {
            ok = r.integer(option, 0, (1LL << 62), &n);
            s->seed = static_cast<uint64_t>(n);
            *seedGiven = true;
        } else if (option == "--noise-across") ok = r.real(option, 0, 10, &s->game.noise.acrossSigma);
        else if (option == "--noise-along") ok = r.real(option, 0, 10, &s->game.noise.alongSigma);
        else if (option == "--max-speed") ok = r.real(option, 0, 1000, &s->game.maxShotSpeed);
        else if (option == "--out") ok = r.text(option, &s->outDir);
        else if (option == "--pictures") s->pictures = true;
        else if (option == "--html") ok = r.text(option, &s->htmlFile);
        else if (option == "--no-paths") s->game.recordPaths = false;
        else if (option == "--grace-ms") {
            ok = r.integer(option, 0, 600000, &n);
            s->player.shutdownGrace = std::chrono::milliseconds(n);
        } else if (option == "--shard") {
            std::string t;
            ok = r.text(option, &t);
            const size_t slash = t.find('/');
            if (ok) {
                char* end1 = nullptr;
                char* end2 = nullptr;
                const long i = std::strtol(t.c_str(), &end1, 10);
                // Without a slash the count is 0 and `end2` stays null; the test below looks for
                // the slash first and so never follows that null.
                const long count = slash == std::string::npos ? 0 : std::strtol(t.c_str() + slash + 1, &end2, 10);
                // The first number must end exactly at the slash and the second at the end of the
                // word: "2/8" gives 2 and 8, while "/8", "2/" and "2x/8" are refused.
                if (slash == std::string::npos || slash == 0 || end1 != t.c_str() + slash || *end2 || count < 1 ||
                    i < 1 || i > count)
                    ok = r.fail("--shard wants I/N with 1 <= I <= N, got " + t);
                // Stored as typed, counting from 1: for "2/8" the index is 2, not 1.
                s->shardIndex = static_cast<int>(i);
                s->shardCount = static_cast<int>(count);
            }
        } else if (option == "--sprt") ok = r.sprt(&s->sprt);
        else ok = r.fail("unknown option " + option);
        // Some branches store before this check, so the settings are not to be used after a false
        // return.
        if (!ok) return false;
    }
    // Players keep sixteen ends of scores; a game must not run past them.
    if (s->game.ends + s->game.extraEndsCap > MAX_ENDS_IN_GAME)
        return r.fail("--ends plus --extra-ends must not exceed " + std::to_string(MAX_ENDS_IN_GAME));
    // Rounds up, as a pair is two games: --games 5 asks for (5 + 1) / 2 = 3 pairs. A larger
    // --pairs is kept.
    if (s->games > 0) s->pairs = std::max(s->pairs, (s->games + 1) / 2);
    if (s->specA.empty() || s->specB.empty()) return r.fail("both --player-a and --player-b are needed");
    if (s->pictures && s->outDir.empty()) return r.fail("--pictures needs --out");
    return true;
}

// A word other than --sprt and its four values is taken as a file name, in the order given, "-"
// included.
bool parseSummarizeOptions(const std::vector<std::string>& args, std::vector<std::string>* files,
                           std::optional<SprtSettings>* sprt, std::string* error) {
    ArgReader r(args, error);
    while (!r.done()) {
        const std::string word = r.next();
        if (word == "--sprt") {
            if (!r.sprt(sprt)) return false;
        } else {
            files->push_back(word);
        }
    }
    if (files->empty()) return r.fail("summarize needs record files (or - for standard input)");
    return true;
}

}  // namespace Pebblon::Referee
