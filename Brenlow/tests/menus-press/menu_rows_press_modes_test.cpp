// Every row the menu bar enables runs without an error on CMYK, Lab and
// Multichannel documents.
#include "Brenlow/tests/menu_walk.h"

namespace brenlow {
namespace {

INSTANTIATE_TEST_SUITE_P(EveryMode, MenuRowsWalk, ::testing::ValuesIn(walk_states(4, 6)), walk_state_name);

}  // namespace
}  // namespace brenlow
