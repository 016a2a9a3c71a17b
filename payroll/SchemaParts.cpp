// Splitting the schema's DDL into its statements.
#include "payroll/Schema.h"

namespace payroll {

// Reads the DDL line by line, cuts each line at "--" and gathers what is left until a ';' ends a
// statement. The opening words of the statement then decide whether it is listed with the indexes
// or the tables. Text after the last ';' is not returned.
SchemaParts SplitSchema(std::string_view ddl) {
  SchemaParts parts;
  std::string statement;
  size_t pos = 0;
  while (pos < ddl.size()) {
    size_t end = ddl.find('\n', pos);
    if (end == std::string_view::npos)
      end = ddl.size();
    std::string_view line = ddl.substr(pos, end - pos);
    pos = end + 1;
    if (const size_t comment = line.find("--"); comment != std::string_view::npos)
      line = line.substr(0, comment);
    statement.append(line);
    statement.push_back('\n');
    for (size_t semicolon; (semicolon = statement.find(';')) != std::string::npos;) {
      std::string text = statement.substr(0, semicolon);
      statement.erase(0, semicolon + 1);
      const size_t first = text.find_first_not_of(" \t\r\n");
      if (first == std::string::npos)
        continue;
      text.erase(0, first);
      const bool index =
          text.rfind("CREATE INDEX", 0) == 0 || text.rfind("CREATE UNIQUE INDEX", 0) == 0;
      if (!index && text.rfind("CREATE TABLE ", 0) == 0) {
        const size_t nameStart = sizeof("CREATE TABLE ") - 1;
        // In "CREATE TABLE emp (id" the name starts at 13 and the first delimiter is the space at
        // 16, which gives "emp".
        const size_t nameEnd = text.find_first_of(" (\n", nameStart);
        parts.tableNames.push_back(text.substr(nameStart, nameEnd - nameStart));
      }
      (index ? parts.indexes : parts.tables).push_back(std::move(text));
    }
  }
  return parts;
}

}  // namespace payroll
