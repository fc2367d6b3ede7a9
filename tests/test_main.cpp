// Every test program runs on the headless host: a virtual clock, and input
// only from script lines the test supplies. Running out of input aborts.
#include <gtest/gtest.h>

#include "flow/state_dump.h"
#include "hosts/headless/headless.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  headless_set_state_writer(write_state_dump);
  headless_reset();
  return RUN_ALL_TESTS();
}
