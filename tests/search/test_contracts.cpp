// The stated preconditions of the packed codes and of the board stop an
// asserted build at the breach instead of corrupting a word or a neighbour.
#include <gtest/gtest.h>

#include "physics/board/think_board.h"
#include "search/move_xy.h"
#include "strategy/killer_move.h"
#include "tests/physics/classic_ice.h"

namespace Pebblon {
namespace {

#ifdef NDEBUG
TEST(Contracts, CheckedOnlyInAssertedBuilds) { GTEST_SKIP() << "asserts are compiled out of this build"; }
#else
TEST(ContractsDeathTest, BreachesStopTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH((void)MoveXY::make(-1, 0, 0, 0), "vxIndex");
    EXPECT_DEATH((void)MoveXY::make(0, 0x10000, 0, 0), "vyIndex");
    EXPECT_DEATH((void)MoveXY::make(0, 0, 2, 0), "spin");
    EXPECT_DEATH((void)MoveXY::make(0, 0, 0, 16), "level");
    EXPECT_DEATH((void)KillerMove::make(KILLER_KIND_COUNT), "kind");
    EXPECT_DEATH((void)KillerMove::make(Kind::RunBack_R, 8), "stoneSlot");
    EXPECT_DEATH((void)KillerMove::make(Kind::Stone_Guard_R, 0, 0, 64), "offsetTenths");

    Brumo::ThinkBoard full{};
    full.ice = &classicIce();
    EXPECT_DEATH(Brumo::ThinkBoard{}.pushStone(0, 0.0, 0.0), "ice");
    for (int i = 0; i < Brumo::STONES_PER_COLOUR; ++i) full.pushStone(0, 0.1 * i, -1.0);
    EXPECT_DEATH(full.pushStone(0, 0.0, 0.0), "count");
    EXPECT_DEATH(full.pushStone(2, 0.0, 0.0), "c == 0");
}
#endif

}  // namespace
}  // namespace Pebblon
