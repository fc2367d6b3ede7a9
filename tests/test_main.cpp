// Every test program runs on the headless host: a virtual clock, and input
// only from script lines the test supplies. Running out of input aborts.
#include <gtest/gtest.h>

#include "platform/headless.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  headless_reset();
  return RUN_ALL_TESTS();
}
