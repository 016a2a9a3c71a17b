// The payroll schema as the PostgreSQL loader builds it. The tables are loaded under names
// of the load's own ("nrw_load_" and the table's name) with their columns only; their keys
// and indexes come after the rows, the unique index of each primary key first, so that
// they are built side by side and each key is then declared on its index at once; foreign
// keys are declared without a check and checked afterwards, one table at a time. One short
// transaction then drops the old payroll tables and renames the loaded ones, their keys
// and indexes to the schema's names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "payroll/Schema.h"

namespace payroll {

struct LoadForeignKey {
  std::string columns;  // "CodigoEmpresa, CodigoFuncContr"
  std::string referencedTable;
  std::string referencedColumns;
};

struct LoadIndex {
  std::string name;  // as in the schema
  std::string columns;
};

struct LoadTable {
  std::string name;                            // as in the schema
  std::vector<std::string> columnNames;        // in the order of the table
  std::vector<std::string> columnDefinitions;  // "NomeEmpresa VARCHAR(60) NOT NULL"
  std::string primaryKey;                      // its columns; empty: none
  std::vector<LoadForeignKey> foreignKeys;
  std::vector<LoadIndex> indexes;
};

// Raises nrw::Exception when a statement of `schema` is not one the loader understands.
std::vector<LoadTable> LoadTables(const SchemaParts& schema);

// The name a table, key or index has while it is being loaded.
std::string LoadName(std::string_view name);

// CREATE TABLE of the loaded table: its columns with their types and NOT NULL.
std::string CreateLoadTable(const LoadTable& table);
// CREATE UNIQUE INDEX of its primary key, then CREATE INDEX of each of its indexes.
std::vector<std::string> BuildIndexes(const LoadTable& table);
// Declares the primary key on the index BuildIndexes made for it; empty for a table
// without one.
std::string DeclarePrimaryKey(const LoadTable& table);
// Declares the foreign keys, unchecked, on the loaded tables they reference (whose primary
// keys must be declared first).
std::vector<std::string> DeclareForeignKeys(const LoadTable& table);
// Checks the rows against each foreign key declared by DeclareForeignKeys.
std::vector<std::string> CheckForeignKeys(const LoadTable& table);

// One DROP TABLE IF EXISTS of every loaded table (what a stopped or failed load leaves).
std::string DropLoadTables(const std::vector<LoadTable>& tables);
// The statements of the transaction that puts the loaded tables in place: the old payroll
// tables dropped (never another table), then every loaded table, key and index renamed.
std::vector<std::string> SwapInLoadTables(const std::vector<LoadTable>& tables);

}  // namespace payroll
