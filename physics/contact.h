// When two stones touch, on either ice: the one tolerance every contact
// search of the player measures a gap against.
#pragma once

namespace Pebblon {

// Two stones touch when their centres are less than a diameter plus this apart.
inline constexpr double CONTACT_TOLERANCE = 0.0006;  // m

}  // namespace Pebblon
