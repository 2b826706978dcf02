#include "loop_harness.h"

#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

#include "client/game_limit.h"

namespace Pebblon::Testing {

namespace {

void seqpacketPair(int fds[2]) {
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds) != 0) throw std::runtime_error("socketpair");
}

}  // namespace

MoveXY EngineRecorder::decide(const Brumo::DecisionInput& in) {
    if (field != nullptr) fieldsAtGo.push_back(*field);
    inputsAtGo.push_back(in);
    events.push_back("decide");
    return MoveXY{moveWord};
}

LoopRun runLoop(const std::vector<std::string>& blocks, const ClientField& start, uint64_t moveWord, int gameLimit) {
    int in[2], out[2];
    seqpacketPair(in);
    seqpacketPair(out);

    // Feeder and collector run beside the loop so no socket buffer can fill up.
    std::thread feeder([&] {
        for (const std::string& block : blocks)
            if (send(in[1], block.data(), block.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(block.size())) break;
        close(in[1]);  // the loop sees the end of its input after the last block
    });
    LoopRun run;
    std::thread collector([&] {
        char record[4096];
        for (;;) {
            const ssize_t n = read(out[1], record, sizeof record);
            if (n <= 0) break;
            run.replies.emplace_back(record, static_cast<size_t>(n));
        }
    });

    run.field = start;
    run.engine.moveWord = moveWord;
    run.engine.field = &run.field;
    run.result = recvCommand(in[0], out[0], run.engine, run.field, gameLimit);
    close(in[0]);  // a feeder still writing now fails instead of blocking
    shutdown(out[0], SHUT_WR);
    feeder.join();
    collector.join();
    close(out[0]);
    close(out[1]);
    return run;
}

ClientField afterNewGame() {
    ClientField f{};
    f.mySide = -1;
    f.hammer[0] = 0;
    f.hammer[1] = 1;
    return f;
}

std::string msg(const std::string& text) { return text + std::string(1, '\0'); }

}  // namespace Pebblon::Testing
