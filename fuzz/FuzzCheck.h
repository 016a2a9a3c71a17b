// What a fuzz target finds besides crashes and sanitizer reports: a broken promise of the
// code under test, reported with the input's own words and ended with abort so libFuzzer
// keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#define FUZZ_CHECK(condition, what)                                                       \
  do {                                                                                    \
    if (!(condition)) {                                                                   \
      std::fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, std::string(what).c_str()); \
      std::abort();                                                                       \
    }                                                                                     \
  } while (false)
