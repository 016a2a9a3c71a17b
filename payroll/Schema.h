// The payroll schema's DDL, built into the program from payroll/schema.sql, and its
// statements one by one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace payroll {

// Every CREATE statement of the schema, separated by ';'.
std::string_view SqliteSchemaDdl();

// The statements of the schema, split at ';', comments dropped: tables first, indexes
// (created after the rows are in) separately, each in the order of the file.
struct SchemaParts {
  std::vector<std::string> tables, indexes;
  std::vector<std::string> tableNames;  // as written in each CREATE TABLE
};

SchemaParts SplitSchema(std::string_view ddl);

}  // namespace payroll
