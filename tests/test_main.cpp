// Every test program runs on the headless host: a virtual clock, and input
// only from script lines the test supplies. Running out of input aborts.
// The game's state dump is a test's own to register (headless_set_state_writer),
// so that a program of the machine's tests links no game.
#include <gtest/gtest.h>

#include "hosts/headless/headless.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  headless_reset();
  return RUN_ALL_TESTS();
}
