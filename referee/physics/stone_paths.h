// The paths of the stones that move during one shot, sampled at a fixed
// interval of simulated time and rounded to the millimetre, so that a replay
// can show the shot as it happened: the delivered stone, every stone it
// moves, and the moment a stone leaves play.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "referee/physics/sheet_geometry.h"

namespace Pebblon::Referee {

// 25 samples a second: smooth under linear interpolation (a stone in the
// house moves well under a stone's width between two samples) at about
// half the size of a 20 ms record.
inline constexpr int PATH_SAMPLE_MS = 40;
// The step the recorder counts in; each world steps by it.
inline constexpr double PATH_STEP_SECONDS = 0.001;

struct MillimetrePoint {
    int32_t x = 0;  // mm
    int32_t y = 0;  // mm
};

// One stone that moved. Before sample `firstSample` it lay at points.front();
// after the last sample it rests at points.back(), or has left play at
// `leftAtMs` when that is not negative.
struct StonePath {
    int slot = 0;
    int firstSample = 0;
    std::vector<MillimetrePoint> points;  // at firstSample, firstSample + 1, ...
    int leftAtMs = -1;                    // simulated time since release, ms
};

struct ShotPaths {
    int sampleMs = PATH_SAMPLE_MS;
    std::vector<StonePath> stones;  // in slot order; stones that never moved are left out
};

// Collects positions while a shot is simulated (one step is one millisecond)
// and keeps only the stones that moved.
class StonePathRecorder {
public:
    // Called after every step (and once before the first, at step 0).
    // Only steps on the sampling grid are kept.
    void step(int stepIndex, int slot, Point at);
    // The stone left play at this step, at this position.
    void left(int stepIndex, int slot, Point at);
    // Every stone still in play rests here when the simulation ends at `lastStep`.
    void rest(int lastStep, int slot, Point at);
    ShotPaths finish() const;

private:
    struct Track {
        bool seen = false;
        int firstSample = 0;
        std::vector<MillimetrePoint> points;
        int leftAtMs = -1;
    };
    void add(Track& track, int sample, Point at);
    std::array<Track, STONES_PER_END> tracks_;
};

MillimetrePoint toMillimetres(Point at);

}  // namespace Pebblon::Referee
