// `nrw form`: the form as the plug-in laid it out, band rows side by side.
#include <gtest/gtest.h>

#include <string>

#include "NrwProcess.h"

namespace nrwtest {
namespace {

// Both ends of bands 1-2 and 7-8, so each row a test looks for has known numbers in it.
const std::vector<std::string> kFirstBands = {"-p", "pFaixaId1=0",  "-p", "pFaixaId2=17",
                                              "-p", "pFaixaSal1=0", "-p", "pFaixaSal2=1",
                                              "-p", "pFaixaId7=41", "-p", "pFaixaId8=99"};

// The caller's arguments go in last, so a test can repeat a parameter of kFirstBands and have its
// own value count: a second pFaixaId8 replaces the 99.
std::vector<std::string> Form(std::vector<std::string> more) {
  std::vector<std::string> arguments{"form", "--today", "2026-01-15"};
  arguments.insert(arguments.end(), kFirstBands.begin(), kFirstBands.end());
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// Matches whole lines only. The newline put in front of the text lets its first line match too; a
// last line without a newline is not found.
bool HasLine(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

TEST(FormCommand, BandRowsReadSideBySide) {
  const ProcessResult result = RunNrw(Form({}));
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(HasLine(result.out, "Faixa Etária Quantia Anos De [0] à [17]")) << result.out;
  EXPECT_TRUE(HasLine(result.out, "Faixa Salarial Quantia Sal. Minimo De [0] à [1]")) << result.out;
  // This row has no label, so the line starts with the blank before "De".
  EXPECT_TRUE(HasLine(result.out, " De [41] à [99]")) << result.out;
}

TEST(FormCommand, WebFrontEndKeepsOneItemPerRow) {
  const ProcessResult result = RunNrw(Form({"--web"}));
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out.find("à ["), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("Faixa Etária Quantia Anos De"), std::string::npos) << result.out;
  // The upper value now ends a line of its own instead of following "à".
  EXPECT_NE(result.out.find("[17]\n"), std::string::npos) << result.out;
}

TEST(FormCommand, TypedValuesAreCheckedAsInARun) {
  // Band 7 keeps its 41 from kFirstBands while band 8 drops from 99 to 40, so the pair is out of
  // order (41 > 40) and the form is refused with status 2.
  const ProcessResult result = RunNrw(Form({"-p", "pFaixaId8=40"}));
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("A Faixa Etária 7 não pode ser superior a Faixa 8!"), std::string::npos)
      << result.err;
}

// A typed value is shown as the messages show it: control characters escaped, so that a
// terminal is never sent a sequence of someone else's.
TEST(FormCommand, TypedValuesAreShownWithTheirControlsEscaped) {
  // The hex escapes end where they should because "[" and ";" are not hex digits. The expected
  // line holds the escapes as plain text, a backslash and then x1B or x07.
  const ProcessResult result = RunNrw(Form({"-p", "pCodigoEmpresa=1\x1b[2J\x07;2"}));
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(HasLine(result.out, "Empresas [1\\x1B[2J\\x07;2]")) << result.out;
  EXPECT_EQ(result.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(result.out.find('\x07'), std::string::npos);
}

}  // namespace
}  // namespace nrwtest
