// Target-to-shot conversions: the ice says the speed and direction of the
// shot, and the shot record takes them as a velocity.
#include "physics/aim/shot_conversion.h"

namespace Pebblon::FastSimulator {

namespace {

template <class Shot>
void aim(Shot* shot, const ShotAim& a) {
    rotate(a.speed, a.direction, &shot->vy, &shot->vx);
}

}  // namespace

void FXYtoFMV(const fPosXY<double>& target, fMoveXY<double>* shot, const Ice& ice) {
    aim(shot, ice.drawTo(target, shot->spin));
}
void FXYtoFMV(const fPosXY<double>& target, fRMoveXY<double>* shot, const Ice& ice) {
    aim(shot, ice.drawTo(target, shot->spin));
}

void rotateToPassPointGoF(const fPosXY<double>& p, double extra, fMoveXY<double>* shot, const Ice& ice) {
    aim(shot, ice.passThroughWithExtra(p, extra, shot->spin));
}
void rotateToPassPointGoF(const fPosXY<double>& p, double extra, fRMoveXY<double>* shot, const Ice& ice) {
    aim(shot, ice.passThroughWithExtra(p, extra, shot->spin));
}

void rotateToPassPointF(const fPosXY<double>& p, double speed, fMoveXY<double>* shot, const Ice& ice) {
    aim(shot, ice.passThrough(p, speed, shot->spin));
}
void rotateToPassPointF(const fPosXY<double>& p, double speed, fRMoveXY<double>* shot, const Ice& ice) {
    aim(shot, ice.passThrough(p, speed, shot->spin));
}

}  // namespace Pebblon::FastSimulator
