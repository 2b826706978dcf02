// Why a game ended; anything but Normal is a loss for the side that caused it.
#pragma once

namespace Pebblon::Referee {

enum class Termination { Normal, Time, Crash, Disconnect, Illegal, Concede };
const char* terminationName(Termination reason);

}  // namespace Pebblon::Referee
