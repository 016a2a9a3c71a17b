// A test suite that shares one default demo database, made once by `nrw demo-db` before its
// first test and removed after its last, with a folder for the files its tests write.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/NrwProcess.h"

namespace nrwtest {

class DemoDatabaseSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TemporaryFolder;
    const ProcessResult made = RunNrw({"demo-db", "-o", folder_->File("payroll.db")});
    ASSERT_EQ(made.status, 0) << made.err;
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static const TemporaryFolder& Folder() { return *folder_; }
  static std::string Database() { return folder_->File("payroll.db"); }

 private:
  static inline TemporaryFolder* folder_ = nullptr;
};

}  // namespace nrwtest
