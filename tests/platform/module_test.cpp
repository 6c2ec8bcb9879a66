// Loading the program's modules: a missing one answers no entry, every time
// and without trying again; a present one gives every thread that asks at
// once the same entry.
#include "platform/module.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(Module, MissingFileOrEntryAnswersNoneEveryTime) {
  static const platform::Module kNoFile("libquovra_none.so", "/nonexistent/libquovra_none.so", "quovra_none");
  // A file that is there, asked for an entry it does not have.
  static const platform::Module kNoEntry(platform::kFetchModule.fileName(), platform::kFetchModule.buildPath(),
                                         "quovra_none");
  for (const platform::Module* m : {&kNoFile, &kNoEntry}) {
    EXPECT_EQ(m->entry(), nullptr) << m->fileName();
    EXPECT_EQ(m->entry(), nullptr) << m->fileName();
  }
}

TEST(Module, ThreadsAskingAtOnceShareOneLoad) {
  static const platform::Module kCatalogue(platform::kCatalogueModule.fileName(),
                                           platform::kCatalogueModule.buildPath(),
                                           platform::kCatalogueModule.entrySymbol());
  constexpr int kThreads = 8;
  std::vector<void*> seen(kThreads, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) threads.emplace_back([&seen, i] { seen[i] = kCatalogue.entry(); });
  for (std::thread& t : threads) t.join();
  ASSERT_NE(seen[0], nullptr);
  for (void* entry : seen) EXPECT_EQ(entry, seen[0]);
  EXPECT_EQ(seen[0], platform::LoadModuleEntry(platform::kCatalogueModule));
}

}  // namespace
