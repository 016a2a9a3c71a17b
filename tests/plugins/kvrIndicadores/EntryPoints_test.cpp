// The plug-in's entry points: the module exports Imprimir and ClassDll and nothing else of
// its own; Imprimir refuses what is not a live host report, runs the registered class and
// destroys the report object on every path.
#include <dlfcn.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <stdexcept>

#include "frame/nrwBaseDllReg.h"
#include "nrw/BaseDll.h"
#include "nrw/Exception.h"
#include "support/ReportFixture.h"

namespace {

const char* const kModulePath = NRW_BIN_DIR "/kvrIndicadores.so";

// The address is padded to at least eight upper-case hex digits: null gives 00000000, and a longer
// address is printed in full.
std::string NotAReportMessage(const void* address) {
  return fmt::format("Erro: Endereço: {:08X} nao é de relatório.",
                     reinterpret_cast<uintptr_t>(address));
}

// The message of the nrw::Exception that `call` raises.
template <typename Call>
std::string RaisedMessage(Call call) {
  // Only nrw::Exception is turned into text; another type passes through to the test. A call that
  // raises nothing returns a text that matches no expected message.
  try {
    call();
  } catch (const nrw::Exception& error) {
    return error.what();
  }
  return "(no nrw::Exception)";
}

// The built module, loaded as a host loads it.
class LoadedModule : public ::testing::Test {
 protected:
  void SetUp() override {
    // RTLD_NOW resolves the module's symbols here, so an unresolved one fails the load instead of
    // a later call.
    handle_.reset(dlopen(kModulePath, RTLD_NOW | RTLD_LOCAL));
    ASSERT_NE(handle_, nullptr) << dlerror();
    imprimir_ = reinterpret_cast<void (*)(void*)>(dlsym(handle_.get(), "Imprimir"));
    classDll_ =
        reinterpret_cast<const nrw::TnrwBaseDllClass* (*)()>(dlsym(handle_.get(), "ClassDll"));
    ASSERT_NE(imprimir_, nullptr) << dlerror();
    ASSERT_NE(classDll_, nullptr) << dlerror();
  }

  // Runs only for a non-null handle, so a failed dlopen is not followed by dlclose.
  struct Closer {
    void operator()(void* handle) const { dlclose(handle); }
  };
  // Closed when the fixture is destroyed, after the test body. Objects created by the module run
  // its code in their destructors, so they must be locals of the test.
  std::unique_ptr<void, Closer> handle_;
  void (*imprimir_)(void*) = nullptr;
  const nrw::TnrwBaseDllClass* (*classDll_)() = nullptr;
};

TEST_F(LoadedModule, ClassDllHandsOutTheReportClass) {
  const nrw::TnrwBaseDllClass* reportClass = classDll_();
  ASSERT_NE(reportClass, nullptr);
  EXPECT_STREQ(reportClass->name, "TkvrIndicadores");
  // A second call has to give the same pointer, not a new descriptor.
  EXPECT_EQ(classDll_(), reportClass);

  const auto report = nrwtest::MakeReport();
  // Declared after the report so that it is destroyed first, while the report it refers to still
  // exists.
  const std::unique_ptr<nrw::TnrwBaseDll> dll = reportClass->create(*report);
  EXPECT_EQ(&dll->Report(), report.get());
  EXPECT_EQ(dll->Versao(), "[versao: 1.1.1.0]");
}

TEST_F(LoadedModule, ImprimirRefusesWhatIsNoReport) {
  EXPECT_EQ(RaisedMessage([&] { imprimir_(nullptr); }),
            "Erro: Endereço: 00000000 nao é de relatório.");

  // A valid, non-null address, so the refusal cannot come from a null check alone.
  int notAReport = 0;
  const std::string expected = NotAReportMessage(&notAReport);
  EXPECT_EQ(RaisedMessage([&] { imprimir_(&notAReport); }), expected);
  EXPECT_GE(expected.size(), std::string("Erro: Endereço: 00000000 nao é de relatório.").size());

  // A report that no longer exists is no report either.
  void* gone = nullptr;
  {
    const auto report = nrwtest::MakeReport();
    // Keeps only the address. The report is destroyed at the end of this block, and the same
    // address must then be refused.
    gone = report.get();
  }
  EXPECT_EQ(RaisedMessage([&] { imprimir_(gone); }), NotAReportMessage(gone));
}

TEST(ModuleExports, OnlyImprimirClassDllAndTheInterfaceVersion) {
  // Error output is merged in, so a failing nm shows its reason in the assertion message.
  const std::string command = std::string("nm -D --defined-only ") + kModulePath + " 2>&1";
  // The deleter closes the pipe if an assertion returns early.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  // A line longer than the buffer arrives in pieces. They are joined in output, which is split
  // into lines only afterwards.
  while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr)
    output += buffer;
  // release() hands the pipe over, so it is closed once and its exit status can be checked.
  ASSERT_EQ(pclose(pipe.release()), 0) << output;

  // Lines are "address type name". Weak definitions of the standard library's templates
  // that the plug-in instantiates are the library's, not the plug-in's.
  const std::regex line(R"(^[0-9a-fA-F]*\s+(\S)\s+(\S+)$)");
  // Matches mangled names from std or __gnu_cxx, with or without a prefix for a vtable, type
  // information or a guard variable: _ZNSt... and _ZTVSt... both match.
  const std::regex standardLibrary(R"(^_Z(TV|TI|TS|GV)?Z?N?K?(St|9__gnu_cxx))");
  std::vector<std::string> own;
  std::istringstream lines(output);
  for (std::string text; std::getline(lines, text);) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(text, match, line)) << text;
    const char type = match[1].str()[0];
    const std::string name = match[2].str();
    const bool weak = type == 'W' || type == 'V' || type == 'u';
    // Both conditions are needed: a strong definition under a library name still counts as the
    // plug-in's own, and so does a weak one under another name.
    if (weak && std::regex_search(name, standardLibrary))
      continue;
    own.push_back(std::string(1, type) + " " + name);
  }
  // Makes the comparison independent of the order in which nm lists the symbols.
  std::sort(own.begin(), own.end());
  EXPECT_EQ(own, (std::vector<std::string>{"R nrwPluginInterface", "T ClassDll", "T Imprimir"}))
      << output;
}

// ---- Imprimir on the plug-in's objects linked into this test, with FClassDll replaced.

class RunFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Observed {
  int runs = 0;
  int destroyed = 0;
  bool destroyedBeforeCallerSawError = false;
  nrw::TnrwReport* report = nullptr;
};
// Global because Imprimir creates and destroys the report object itself, so a test never holds it
// and can read the counts only from outside.
Observed observed;

// Stands in for the registered report class: it records its run and its destruction, and fails on
// request with an exception that is not an nrw::Exception.
class ObservedReport : public nrw::TnrwBaseDll {
 public:
  ObservedReport(nrw::TnrwReport& report, bool fail) : nrw::TnrwBaseDll(report), fail_(fail) {}
  ~ObservedReport() override { ++observed.destroyed; }
  void ImprimirInterno() override {
    ++observed.runs;
    observed.report = &Report();
    if (fail_)
      throw RunFailure("falha na consulta");
  }

 private:
  bool fail_;
};

const nrw::TnrwBaseDllClass kFailingClass{
    "TFailing", [](nrw::TnrwReport& report) -> std::unique_ptr<nrw::TnrwBaseDll> {
      return std::make_unique<ObservedReport>(report, true);
    }};
const nrw::TnrwBaseDllClass kPassingClass{
    "TPassing", [](nrw::TnrwReport& report) -> std::unique_ptr<nrw::TnrwBaseDll> {
      return std::make_unique<ObservedReport>(report, false);
    }};

// Points FClassDll elsewhere for one test and puts the registered class back after it.
class RegisteredClassSwap : public ::testing::Test {
 protected:
  void SetUp() override {
    // Taken before a test changes the pointer, so saved_ is also what
    // LoadingRegisteredTheReportClass examines.
    saved_ = FClassDll;
    observed = {};
  }
  void TearDown() override { FClassDll = saved_; }
  const nrw::TnrwBaseDllClass* saved_ = nullptr;
};

TEST_F(RegisteredClassSwap, LoadingRegisteredTheReportClass) {
  ASSERT_NE(saved_, nullptr);
  EXPECT_STREQ(saved_->name, "TkvrIndicadores");
  EXPECT_EQ(ClassDll(), saved_);
}

TEST_F(RegisteredClassSwap, AnErrorOfTheRunDestroysTheObjectAndReachesTheCaller) {
  FClassDll = &kFailingClass;
  const auto report = nrwtest::MakeReport();
  try {
    Imprimir(report.get());
    ADD_FAILURE() << "Imprimir returned normally";
  } catch (const RunFailure& error) {
    EXPECT_STREQ(error.what(), "falha na consulta");
    // Read inside the handler: the object must already be gone when the error arrives here, not at
    // some later time. The flag stays false if no RunFailure is caught.
    observed.destroyedBeforeCallerSawError = observed.destroyed == 1;
  }
  EXPECT_EQ(observed.runs, 1);
  // Exactly one, so a second destruction would fail as well as a missing one.
  EXPECT_EQ(observed.destroyed, 1);
  EXPECT_TRUE(observed.destroyedBeforeCallerSawError);
  EXPECT_EQ(observed.report, report.get());
}

TEST_F(RegisteredClassSwap, ARunThatEndsNormallyDestroysTheObjectToo) {
  FClassDll = &kPassingClass;
  const auto report = nrwtest::MakeReport();
  Imprimir(report.get());
  EXPECT_EQ(observed.runs, 1);
  EXPECT_EQ(observed.destroyed, 1);
  EXPECT_EQ(observed.report, report.get());
}

TEST_F(RegisteredClassSwap, NoRegisteredClass) {
  FClassDll = nullptr;
  const auto report = nrwtest::MakeReport();
  // The report is valid here, so the missing class is the only reason left to refuse. The null
  // address below, with the class still missing, shows which check comes first.
  EXPECT_EQ(RaisedMessage([&] { Imprimir(report.get()); }), "FClassDll está nil.");
  // The address is checked first.
  EXPECT_EQ(RaisedMessage([] { Imprimir(nullptr); }),
            "Erro: Endereço: 00000000 nao é de relatório.");
}

TEST_F(RegisteredClassSwap, NoObjectIsMadeForWhatIsNoReport) {
  // A usable class is registered, so the zero counts below come from the address being refused and
  // not from a lack of a class to create.
  FClassDll = &kPassingClass;
  int notAReport = 0;
  EXPECT_EQ(RaisedMessage([&] { Imprimir(&notAReport); }), NotAReportMessage(&notAReport));
  EXPECT_EQ(observed.runs, 0);
  EXPECT_EQ(observed.destroyed, 0);
}

}  // namespace
