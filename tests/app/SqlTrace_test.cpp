// The statement trace: one JSON object per line, "sql" then "params", values as given.
#include "app/SqlTrace.h"

#include <gtest/gtest.h>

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

TEST(SqlTrace, InvalidUtf8DoesNotStopTheTrace) {
  std::ostringstream out;
  SqlTraceWriter writer(out);
  writer.Write({"select '\xff'", {}});
  EXPECT_EQ(out.str(), "{\"sql\":\"select '\xEF\xBF\xBD'\",\"params\":{}}\n");
}

}  // namespace
}  // namespace nrw::app
