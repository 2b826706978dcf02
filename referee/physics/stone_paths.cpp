#include "referee/physics/stone_paths.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace Pebblon::Referee {
namespace {

constexpr double MM_PER_METRE = 1000.0;
constexpr int STEPS_PER_MS = 1;
static_assert(PATH_STEP_SECONDS * 1000.0 * STEPS_PER_MS == 1.0, "the recorder counts one step as one millisecond");
constexpr int STEPS_PER_SAMPLE = PATH_SAMPLE_MS * STEPS_PER_MS;

bool operator==(MillimetrePoint a, MillimetrePoint b) { return a.x == b.x && a.y == b.y; }

// The first sample at or after this step.
int sampleAtOrAfter(int stepIndex) { return (stepIndex + STEPS_PER_SAMPLE - 1) / STEPS_PER_SAMPLE; }

}  // namespace

MillimetrePoint toMillimetres(Point at) {
    return {static_cast<int32_t>(std::lround(at.x * MM_PER_METRE)),
            static_cast<int32_t>(std::lround(at.y * MM_PER_METRE))};
}

void StonePathRecorder::add(Track& track, int sample, Point at) {
    if (!track.seen) {
        track.seen = true;
        track.firstSample = sample;
    }
    const int next = track.firstSample + static_cast<int>(track.points.size());
    assert(sample >= next - 1 && "samples of a stone arrive in order");
    if (sample == next - 1) {
        // The same sample twice (a stone that rests or leaves on the grid): the later call is the final word.
        track.points.back() = toMillimetres(at);
        return;
    }
    // A stone is sampled at every grid step while it is in play, so there is no gap to fill.
    track.points.push_back(toMillimetres(at));
}

void StonePathRecorder::step(int stepIndex, int slot, Point at) {
    assert(slot >= 0 && slot < STONES_PER_END);
    if (stepIndex % STEPS_PER_SAMPLE == 0) add(tracks_[slot], stepIndex / STEPS_PER_SAMPLE, at);
}

void StonePathRecorder::left(int stepIndex, int slot, Point at) {
    assert(slot >= 0 && slot < STONES_PER_END);
    add(tracks_[slot], sampleAtOrAfter(stepIndex), at);
    tracks_[slot].leftAtMs = stepIndex / STEPS_PER_MS;
}

void StonePathRecorder::rest(int lastStep, int slot, Point at) {
    assert(slot >= 0 && slot < STONES_PER_END);
    add(tracks_[slot], sampleAtOrAfter(lastStep), at);
}

ShotPaths StonePathRecorder::finish() const {
    ShotPaths paths;
    for (int slot = 0; slot < STONES_PER_END; ++slot) {
        const Track& t = tracks_[slot];
        if (!t.seen) continue;
        const auto& p = t.points;
        // Drop the samples before the stone started and after it stopped: the
        // replay holds it at its first and last point outside the path.
        size_t moved = 1;
        while (moved < p.size() && p[moved] == p.front()) ++moved;
        if (moved == p.size() && t.leftAtMs < 0) continue;  // never moved
        size_t last = p.size() - 1;
        while (last > 0 && p[last - 1] == p.back()) --last;
        const size_t first = moved - 1;
        if (t.leftAtMs >= 0) last = p.size() - 1;
        StonePath path;
        path.slot = slot;
        path.firstSample = t.firstSample + static_cast<int>(first);
        path.points.assign(p.begin() + static_cast<std::ptrdiff_t>(first),
                           p.begin() + static_cast<std::ptrdiff_t>(std::max(first, last)) + 1);
        path.leftAtMs = t.leftAtMs;
        paths.stones.push_back(std::move(path));
    }
    return paths;
}

}  // namespace Pebblon::Referee
