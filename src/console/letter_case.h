// The letter-case rule: A-Z / a-z and seven code page 437 letter pairs.
#pragma once

#include <string>

int lower_case_code(int code);
int upper_case_code(int code);
std::string lower_case(const std::string& text);
std::string upper_case(const std::string& text);
