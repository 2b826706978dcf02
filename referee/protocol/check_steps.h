// The steps of `pebblon-referee check` as it prints them, whichever protocol
// it checks: a line `PASS name` or `FAIL name: detail` for each, then a
// summary line; the exit status is 0 when every step passed, 1 otherwise.
#pragma once

#include <ostream>
#include <string>

namespace Pebblon::Referee {

class CheckSteps {
public:
    explicit CheckSteps(std::ostream& out) : out_(out) {}

    bool step(const std::string& name, bool passed, const std::string& detail = "") {
        out_ << (passed ? "PASS " : "FAIL ") << name << (detail.empty() ? "" : ": " + detail) << std::endl;
        ++(passed ? passed_ : failed_);
        return passed;
    }

    bool allPassed() const { return failed_ == 0; }

    // Prints the summary; returns the exit status.
    int finish() {
        out_ << (failed_ == 0 ? "check passed: " : "check FAILED: ") << passed_ << " step(s) passed, " << failed_
             << " failed" << std::endl;
        return failed_ == 0 ? 0 : 1;
    }

    // A built-in lives inside the referee: there is no program to check. Fails
    // the start step and returns true when `command` names one.
    bool refusedBuiltin(const std::string& command) {
        if (command.rfind("builtin:", 0) != 0) return false;
        step("start", false, "a built-in player lives inside the referee; check runs a program");
        return true;
    }

private:
    std::ostream& out_;
    int passed_ = 0, failed_ = 0;
};

}  // namespace Pebblon::Referee
