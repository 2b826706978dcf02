/*
 * Settles the rules of a match from two sources, the server's description and the rule the user
 * stated, and refuses when they contradict each other or leave the rule open. Names are mapped to
 * a ProtectionRule before they are compared, so older and newer spellings of a rule agree.
 * rulesOfMatch deals with mixed doubles first and returns from there, so the code after it handles
 * the other matches only.
 */
#include "client/http/match_rules.h"

#include <array>

namespace Pebblon::Http {

namespace {

struct RuleName {
    std::string_view name;
    ProtectionRule rule;
};
// Order matters where a rule has two names: nameOf returns the first match, so messages say
// fgz_rule for EveryGuard, not five_rock_rule.
constexpr std::array<RuleName, 5> RULE_NAMES{{
    {"fgz_rule", ProtectionRule::EveryGuard},
    {"five_rock_rule", ProtectionRule::EveryGuard},  // the older revisions' name
    {"no_tick_rule", ProtectionRule::CentreLine},
    {"modified_fgz_rule", ProtectionRule::EveryStone},  // mixed doubles'
    {"modified_fgz", ProtectionRule::EveryStone},       // the older revisions' name
}};
// Mixed doubles' rule under either revision's name, and its game mode.
constexpr std::array<std::string_view, 2> MIXED_DOUBLES_RULE_NAMES{"modified_fgz_rule", "modified_fgz"};
constexpr std::array<std::string_view, 2> MIXED_DOUBLES_MODE_NAMES{"mixed_doubles", "mix_doubles"};
constexpr std::size_t MOST_QUOTED = 40;

constexpr char KNOWN_RULES[] = "fgz_rule (five_rock_rule) or no_tick_rule";

bool isOneOf(const Json& value, const auto& names) {
    if (!value.is_string()) return false;
    const std::string& text = value.get_ref<const std::string&>();
    for (const std::string_view name : names)
        if (text == name) return true;
    return false;
}

// A value from the server, short and printable, for a message.
std::string quoted(const Json& value) {
    // dump also works on numbers and null, and keeps the quotes of a string. A text of 100 bytes
    // comes out as its first 40 and three dots.
    std::string text = value.dump();
    if (text.size() > MOST_QUOTED) text = text.substr(0, MOST_QUOTED) + "...";
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return text;
}

std::string_view nameOf(ProtectionRule rule) {
    for (const RuleName& n : RULE_NAMES)
        if (n.rule == rule) return n.name;
    return "?";
}

MatchRules refused(std::string why) { return {std::nullopt, std::move(why)}; }

}  // namespace

std::optional<ProtectionRule> ruleNamed(std::string_view name) {
    for (const RuleName& n : RULE_NAMES)
        if (n.name == name) return n.rule;
    return std::nullopt;
}

MatchRules rulesOfMatch(const Json& match, std::optional<ProtectionRule> stated) {
    if (!match.is_object()) return refused("the match's description is not a JSON object");
    // Stands in for an absent member, so that a missing key and an explicit null are treated
    // alike. It must outlive mode and applied, which may refer to it.
    const Json none;
    const Json& mode = match.contains("game_mode") ? match["game_mode"] : none;
    const Json& applied = match.contains("applied_rule") ? match["applied_rule"] : none;
    // Mixed doubles has one rule, whatever number stands for it; a standard
    // rule named for it is a description that contradicts itself.
    const bool mixedDoubles = isOneOf(mode, MIXED_DOUBLES_MODE_NAMES);
    // Either sign is enough: a mixed-doubles rule name with no game mode is accepted, but with a
    // different mode it is refused.
    if (mixedDoubles || isOneOf(applied, MIXED_DOUBLES_RULE_NAMES)) {
        if (!mixedDoubles && !mode.is_null())
            return refused("the match's rule " + quoted(applied) + " is mixed doubles' but its game mode is " +
                           quoted(mode));
        // Only a name can contradict the mode; a number or null passes.
        if (applied.is_string() && !isOneOf(applied, MIXED_DOUBLES_RULE_NAMES))
            return refused("the match is mixed doubles but its rule is " + quoted(applied));
        if (stated && *stated != ProtectionRule::EveryStone)
            return refused("the match is mixed doubles but --rule says " + std::string(nameOf(*stated)));
        return {mixedDoublesRules(), {}};
    }

    // With applied_rule 1 and --rule no_tick_rule the stated rule stands. With applied_rule
    // "five_rock_rule" and --rule fgz_rule both are EveryGuard and agree.
    std::optional<ProtectionRule> rule = stated;
    if (applied.is_string()) {
        const std::optional<ProtectionRule> named = ruleNamed(applied.get_ref<const std::string&>());
        // An unknown name is refused even when --rule was given, so the user's word cannot
        // override it.
        if (!named)
            return refused("the match's rule " + quoted(applied) + " is not one this player plays (" + KNOWN_RULES +
                           ")");
        if (stated && *stated != *named)
            return refused("the match's rule is " + quoted(applied) + " but --rule says " +
                           std::string(nameOf(*stated)));
        rule = named;
    }
    if (!rule)
        return refused("the match's description does not name its rule (applied_rule " + quoted(applied) +
                       "); give it with --rule: " + KNOWN_RULES);
    // EveryStone can only have come from --rule here, since a description naming it was settled in
    // the mixed-doubles branch.
    if (*rule == ProtectionRule::EveryStone)
        return refused("--rule says modified_fgz_rule, mixed doubles' rule, but the match is not mixed doubles");
    return {httpServerRules(*rule), {}};
}

}  // namespace Pebblon::Http
