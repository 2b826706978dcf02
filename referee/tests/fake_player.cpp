// A stand-in player for the referee's tests: speaks just enough of the
// protocol, and misbehaves in the way its first argument names.
//   fake_player MODE PIDFILE [ARG]
// MODE: normal, crash, silent, late, garbage, spam, unterminated, newline, quit, badspin, concede,
//       caseful (understands upper-case commands only), chatty (answers NEWGAME),
//       linger (does not exit when its input closes), flood (answers GO with ARG MiB of text)
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <string>
#include <thread>

namespace {

const char* const DRAW_REPLY = "BESTSHOT -0.990000 -29.560000 0";

void say(const std::string& text, bool terminate = true) {
    std::string out = text;
    if (terminate) out.push_back('\0');
    const char* p = out.data();
    size_t left = out.size();
    while (left > 0) {
        const ssize_t n = ::write(1, p, left);
        if (n <= 0) std::exit(3);
        p += n;
        left -= static_cast<size_t>(n);
    }
}

void answerGo(const std::string& mode, int goCount, long arg) {
    if (mode == "crash" && goCount == arg) ::abort();
    if (mode == "quit" && goCount == arg) std::exit(0);
    if (mode == "concede" && goCount == arg) return say("CONCEDE");
    if (mode == "silent") {
        std::this_thread::sleep_for(std::chrono::hours(1));
    } else if (mode == "late") {
        std::this_thread::sleep_for(std::chrono::milliseconds(arg));
        say(DRAW_REPLY);
    } else if (mode == "garbage") {
        say("HELLO REFEREE");
    } else if (mode == "flood") {
        const std::string text(1024 * 1024, 'x');
        for (long i = 0; i < arg; ++i) say(text, false);
    } else if (mode == "badspin") {
        say("BESTSHOT 0.1 -29.5 7");
    } else if (mode == "spam") {
        const std::string noise(64 * 1024, 'x');
        for (long i = 0; i < arg; ++i) std::fwrite(noise.data(), 1, noise.size(), stderr);
        std::fflush(stderr);
        say(DRAW_REPLY);
    } else if (mode == "unterminated") {
        say(DRAW_REPLY, false);
    } else if (mode == "newline") {
        say(std::string(DRAW_REPLY) + "\n", false);
    } else {
        say(DRAW_REPLY);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string mode = argv[1];
    const long arg = argc > 3 ? std::atol(argv[3]) : 1;
    if (FILE* f = std::fopen(argv[2], "a")) {
        std::fprintf(f, "%d\n", static_cast<int>(::getpid()));
        std::fclose(f);
    }
    std::string pending;
    char block[1024];
    int goCount = 0;
    for (;;) {
        const ssize_t n = ::read(0, block, sizeof block);
        if (n <= 0 && mode == "linger") std::this_thread::sleep_for(std::chrono::hours(1));
        if (n <= 0) return 0;
        pending.append(block, static_cast<size_t>(n));
        size_t nul;
        while ((nul = pending.find('\0')) != std::string::npos) {
            std::string message = pending.substr(0, nul);
            if (mode != "caseful")
                for (char& c : message) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            pending.erase(0, nul + 1);
            if (message.rfind("ISREADY", 0) == 0) say("READYOK");
            else if (message.rfind("GO ", 0) == 0) answerGo(mode, ++goCount, arg);
            else if (message.rfind("NEWGAME", 0) == 0 && mode == "chatty") say("HELLO");
            else if (message.rfind("DISCONNECT", 0) == 0) return 0;
        }
    }
}
