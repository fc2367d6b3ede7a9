// Test hook of the file layer: every system call the file services make is
// counted, and any one of them can be made to fail as a full disk, a broken
// device or a lost lock would make it fail. Inert until a test arms it.
#pragma once

#include <string>
#include <vector>

// Count back to 0, the log emptied (and kept from now on), nothing armed.
void file_faults_clear();
// The call numbered `call` (from 1, counted from the last clear) fails with
// the errno value `error` instead of reaching the system.
void file_fault_at(int call, int error);
// Every call since the last clear, as "operation path", in order.
const std::vector<std::string>& file_calls_made();
