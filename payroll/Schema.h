// The payroll schema's DDL, built into the program from payroll/schema.sql.
#pragma once

#include <string_view>

namespace payroll {

// Every CREATE statement of the schema, separated by ';'.
std::string_view SqliteSchemaDdl();

}  // namespace payroll
