/*
 * Hosts, plays and tears down one game over HTTP. Once the host runs and has the match, each side
 * is reserved and then either registered in place (built-in) or given a password file and a
 * process, and the seats connect them to the game loop. Matches that clients create meanwhile run
 * on threads of their own, collected in a vector under a mutex. The end has a fixed order:
 * engines, host, then those threads.
 */
#include "referee/protocol/http/http_game.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "referee/game/game_loop.h"
#include "referee/protocol/http/engine_command.h"
#include "referee/protocol/http/http_host.h"

namespace Pebblon::Referee {
namespace {

namespace fs = std::filesystem;

constexpr const char* TEAM_NAMES[2] = {"team0", "team1"};

// A directory only the runner's user can enter (mode 0700), for the passwords.
class PrivateDirectory {
public:
    PrivateDirectory() {
        const fs::path base = fs::temp_directory_path();
        std::string pattern = (base / "pebblon-referee-http-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place; on failure `path_` stays empty,
        // which is how the caller learns of it.
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~PrivateDirectory() {
        // The error-code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    PrivateDirectory(const PrivateDirectory&) = delete;
    PrivateDirectory& operator=(const PrivateDirectory&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A match a client made waits this long for its teams.
constexpr std::chrono::hours CREATED_MATCH_PATIENCE{24};

MatchTerms termsOf(const GameSettings& settings) {
    MatchTerms terms;
    terms.mode = settings.profile.mode;
    terms.positionedStonesPattern = settings.profile.positionedStonesPattern;
    terms.rule = settings.profile.rules;
    terms.timeLimit = static_cast<double>(settings.thinkingTimeMs) / 1000.0;
    terms.extraEndTimeLimit = static_cast<double>(settings.extraEndTimeMs) / 1000.0;
    terms.ends = settings.ends;
    return terms;
}

}  // namespace

const char* httpRuleName(RuleSet rule) {
    if (rule == RuleSet::ModifiedFgz) return "modified_fgz_rule";
    return rule == RuleSet::NoTick ? "no_tick_rule" : "fgz_rule";
}

GameRecord playHttpGame(const std::array<std::string, 2>& playerArgs, const std::array<std::string, 2>& names,
                        const GameSettings& settings, const PlayerSettings& player, uint64_t seed,
                        const GameFiles& files, const std::optional<StartPosition>& start, const HostedGameHooks& hooks,
                        EngineExits* exits) {
    const std::array<Account, 2> accounts{Account{"side0", randomPassword()}, Account{"side1", randomPassword()}};
    // Records a game that could not begin as a crash of `side`, with no shots; trouble of the host
    // itself is put down to side 0.
    const auto refused = [&](int side, std::string problem) {
        GameRecord record;
        record.names = names;
        record.seed = seed;
        record.settings = settings;
        record.start = start;
        record.lose(side, Termination::Crash, std::move(problem));
        return record;
    };

    // Matches a client creates are played too, between whoever joins them; their records are not kept.
    GameSettings createdSettings = settings;
    createdSettings.readyTimeoutMs = std::chrono::milliseconds(CREATED_MATCH_PATIENCE).count();
    std::vector<std::thread> created;
    std::mutex createdMutex;
    HttpHostSettings hostSettings;
    hostSettings.accounts = {accounts[0], accounts[1]};
    hostSettings.port = hooks.port;
    // Runs on a request thread, possibly on several at once, hence the lock. The references it
    // holds stay valid because the host goes before the locals they name.
    hostSettings.onMatchCreated = [&](std::shared_ptr<HostedMatch> match) {
        std::lock_guard lock(createdMutex);
        // The thread shares ownership of the match, since its seats refer to it for the whole
        // game, and copies the settings so that one match's terms do not reach another.
        created.emplace_back([match, &createdSettings, seed] {
            GameSettings terms = createdSettings;
            const MatchTerms& asked = match->terms();
            terms.ends = asked.ends;
            terms.profile.rules = asked.rule;
            terms.profile.mode = asked.mode;
            terms.profile.positionedStonesPattern = asked.positionedStonesPattern;
            // Rounded, not cut, so that a product just below a whole millisecond does not lose
            // one.
            terms.thinkingTimeMs = static_cast<int64_t>(std::llround(asked.timeLimit * 1000.0));
            terms.extraEndTimeMs = static_cast<int64_t>(std::llround(asked.extraEndTimeLimit * 1000.0));
            HttpSeats seats(*match, {}, {"team0", "team1"});
            playSeatedGame(seats, terms, seed);
        });
    };
    HttpHost host(hostSettings);
    std::string problem;
    PrivateDirectory secrets;
    if (secrets.path().empty()) return refused(0, "no private directory for the passwords");
    if (!host.start(&problem)) return refused(0, problem);
    const std::shared_ptr<HostedMatch> match = host.addMatch(termsOf(settings));
    if (hooks.hosted) hooks.hosted(host.url(), match->id());
    std::array<HostedSide, 2> sides;
    std::array<std::unique_ptr<ChildProcess>, 2> children;
    for (int side = 0; side < 2; ++side) {
        // Comes before the side registers or its engine starts, so that the slot is already held
        // when its registration arrives.
        match->reserve(side, accounts[side].user);
        if (isBuiltinSpec(playerArgs[side])) {
            sides[side].builtin = playerArgs[side];
            // A built-in side makes no requests, so its registration and its stream are entered
            // here; `awaitStart` needs both from each team.
            HttpRefusal ignored;
            match->registerTeam(accounts[side].user, side, TeamConfig{names[side], true, {}}, &ignored);
            match->streamOpened(side);
            continue;
        }
        const std::string passwordFile = (fs::path(secrets.path()) / (accounts[side].user + ".password")).string();
        if (!writePasswordFile(passwordFile, accounts[side].password, &problem)) return refused(side, problem);
        const EnginePlaces places{host.url(),   match->id(),      accounts[side].user,
                                  passwordFile, TEAM_NAMES[side], httpRuleName(settings.profile.rules)};
        // Its standard output joins its standard error: the game runs over HTTP.
        children[side] = ChildProcess::spawn("exec 1>&2; " + engineCommand(playerArgs[side], places),
                                             files.stderrPaths[side], &problem);
        if (!children[side]) return refused(side, "could not start: " + problem);
        sides[side].child = children[side].get();
    }
    HttpSeats seats(*match, sides, names, hooks);
    GameRecord record = playSeatedGame(seats, settings, seed, start);
    // Engines stop once a state names the winner; the grace lets them.
    for (int side = 0; side < 2; ++side) {
        if (!children[side]) continue;
        // The host is still serving here, so an engine can read the final state and leave within
        // its grace.
        children[side]->shutdown(player.shutdownGrace);
        if (exits) (*exits)[side] = children[side]->exitState(std::chrono::milliseconds(0));
    }
    // Stopping closes the matches, which wakes the created games from their waits; joining first
    // could block for up to 24 hours. The vector needs no lock once the request threads are gone.
    host.stop();
    for (std::thread& t : created) t.join();
    return record;
}

}  // namespace Pebblon::Referee
