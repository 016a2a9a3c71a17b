// The statement trace: one JSON object per line, "sql" then "params", values as given, then
// the statement's times when it has them; the recorder writes what it was given in order.
#include "app/SqlTrace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>

namespace nrw::app {
namespace {

TEST(SqlTrace, OneObjectPerStatementInOrder) {
  std::ostringstream out;
  SqlTraceWriter writer(out);
  writer.Write({"select 1", {}});
  writer.Write({"select * from Funcionario where DataAdm <= :pData and Nome = 'Zé \"x\"'\n",
                {{"pData", "2024-03-01"}, {"pEmpresa", "12"}}});
  EXPECT_EQ(out.str(),
            "{\"sql\":\"select 1\",\"params\":{}}\n"
            "{\"sql\":\"select * from Funcionario where DataAdm <= :pData and Nome = 'Zé "
            "\\\"x\\\"'\\n\",\"params\":{\"pData\":\"2024-03-01\",\"pEmpresa\":\"12\"}}\n");
}

TEST(SqlTrace, TimesFollowTheParametersInMillisecondsToTheMicrosecond) {
  auto pooled = std::make_shared<StatementTimes>();
  pooled->SetRun(std::chrono::microseconds(2'345'678), 120, 3);
  pooled->AddWait(std::chrono::nanoseconds(1'234'567));
  auto kept = std::make_shared<StatementTimes>();
  kept->SetKept(7);
  SqlTraceRecorder recorder;
  recorder.Add({"select 1", {{"pData", "2025-01-31"}}, pooled});
  recorder.Add({"select 1", {{"pData", "2025-01-31"}}, kept});
  std::ostringstream out;
  recorder.WriteTo(out);
  EXPECT_EQ(out.str(),
            "{\"sql\":\"select 1\",\"params\":{\"pData\":\"2025-01-31\"},\"wait_ms\":1.235,"
            "\"run_ms\":2345.678,\"rows\":120,\"connection\":3,\"kept\":false}\n"
            "{\"sql\":\"select 1\",\"params\":{\"pData\":\"2025-01-31\"},\"wait_ms\":0.0,"
            "\"run_ms\":0.0,\"rows\":7,\"connection\":0,\"kept\":true}\n");
}

TEST(SqlTrace, InvalidUtf8DoesNotStopTheTrace) {
  std::ostringstream out;
  SqlTraceWriter writer(out);
  writer.Write({"select '\xff'", {}});
  EXPECT_EQ(out.str(), "{\"sql\":\"select '\xEF\xBF\xBD'\",\"params\":{}}\n");
}

}  // namespace
}  // namespace nrw::app
