// The program's messages from the build's catalogues: the process's language, a thread's own
// language beside it (as each web request has), and English for what no catalogue holds.
#include "nrw/Messages.h"

#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "support/MessageLanguage.h"

namespace nrw {
namespace {

constexpr const char* kMessage = "--max-runs: at least 1";
constexpr const char* kPortuguese = "--max-runs: no mínimo 1";

TEST(Messages, TheProcessLanguageAndEachThreadsOwn) {
  const nrwtest::MessageLanguage portuguese("pt-BR");
  EXPECT_STREQ(Tr(kMessage), kPortuguese);
  EXPECT_STREQ(Tr("a message no catalogue holds"), "a message no catalogue holds");
  EXPECT_EQ(TrFormat("{} not found (looked for {})", "x", "y"),
            "não foi possível encontrar x (procurado em y)");
  {
    const ThreadMessageLanguage english("en-US");
    EXPECT_STREQ(Tr(kMessage), kMessage);
    {
      const ThreadMessageLanguage nested("pt");
      EXPECT_STREQ(Tr(kMessage), kPortuguese);
    }
    EXPECT_STREQ(Tr(kMessage), kMessage);
  }
  EXPECT_STREQ(Tr(kMessage), kPortuguese);
}

TEST(Messages, ThreadsInDifferentLanguagesAtOnce) {
  const nrwtest::MessageLanguage english("en");
  constexpr int kThreads = 8;
  std::latch started(kThreads);
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      const std::string expected = i % 2 == 0 ? kPortuguese : kMessage;
      const ThreadMessageLanguage language(i % 2 == 0 ? "pt-BR" : "en-US");
      started.arrive_and_wait();  // every thread holds its language before any looks up
      for (int round = 0; round < 1000; ++round)
        wrong[i] += expected == Tr(kMessage) ? 0 : 1;
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  for (int i = 0; i < kThreads; ++i)
    EXPECT_EQ(wrong[i], 0) << "thread " << i;
  // The threads' languages ended with them.
  EXPECT_STREQ(Tr(kMessage), kMessage);
}

}  // namespace
}  // namespace nrw
