// Reading the schema's CREATE TABLE and CREATE INDEX statements into tables, keys and
// indexes, and writing the loader's statements from them. The schema keeps to a small,
// regular form (column definitions, an inline REFERENCES on a column, PRIMARY KEY and
// FOREIGN KEY clauses); anything else is refused rather than guessed at.
#include "payroll/LoadSchema.h"

#include <algorithm>
#include <cctype>

#include "nrw/Exception.h"
#include "nrw/Messages.h"

namespace payroll {
namespace {

// Schema text goes in and PostgreSQL statements come out; nothing here talks to a server.
// LoadTables parses the CREATE TABLE texts first, then hangs each index on the table it names, and
// the later functions only read the resulting LoadTable records. Temporary names are worked out
// afresh each time, so creating, declaring, checking and renaming must all go through LoadName,
// PrimaryKeyName and ForeignKeyName to mean the same object. The statements build on each other in
// the order of the functions, with DropLoadTables apart for clearing up.
constexpr std::string_view kLoadPrefix = "nrw_load_";

// The lambda takes an unsigned char because std::tolower is undefined for a negative char. The
// length never changes, which FindWord relies on.
std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// Runs of blanks (line breaks included) as one space, none at either end.
std::string Squeezed(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      // A blank is added only after something that is not a blank, so leading blanks vanish and at
      // most one trailing blank is left to remove after the loop.
      if (!out.empty() && out.back() != ' ')
        out += ' ';
    } else {
      out += c;
    }
  }
  if (!out.empty() && out.back() == ' ')
    out.pop_back();
  return out;
}

[[noreturn]] void NotUnderstood(std::string_view statement) {
  throw nrw::Exception(
      nrw::TrFormat("the payroll schema has a statement the loader cannot read: {}",
                    Squeezed(statement.substr(0, 80))));
}

// The text between the parenthesis at `open` and its match.
std::string_view Parenthesized(std::string_view text, size_t open, std::string_view statement) {
  // Callers pass the result of find('(') unchecked: npos is larger than any size, so a missing
  // parenthesis is refused here.
  if (open >= text.size() || text[open] != '(')
    NotUnderstood(statement);
  // The depth counts the opening parenthesis itself. In "(A NUMERIC(15,2), B INTEGER)" it goes 1,
  // 2, 1, 0, so the match is the last parenthesis and not the one after 15,2. The result is a view
  // into `text` and lives no longer than it.
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    if (text[i] == '(')
      ++depth;
    else if (text[i] == ')' && --depth == 0)
      return text.substr(open + 1, i - open - 1);
  }
  NotUnderstood(statement);
}

// The items of a list separated by commas outside parentheses (NUMERIC(15,2) is one).
std::vector<std::string> TopLevelItems(std::string_view list) {
  std::vector<std::string> items;
  int depth = 0;
  size_t start = 0;
  // The loop runs one step past the end so that the last item is stored like the others. An empty
  // list or a doubled comma gives an empty item, which ReadTable refuses.
  for (size_t i = 0; i <= list.size(); ++i) {
    if (i == list.size() || (list[i] == ',' && depth == 0)) {
      items.push_back(Squeezed(list.substr(start, i - start)));
      start = i + 1;
    } else if (list[i] == '(') {
      ++depth;
    } else if (list[i] == ')') {
      --depth;
    }
  }
  return items;
}

// Compares a prefix without regard to case. The blank at the end of "CREATE TABLE " is part of the
// word, so exactly that spacing is required of the raw statement.
bool StartsWithWord(std::string_view text, std::string_view word) {
  return text.size() >= word.size() && Lower(text.substr(0, word.size())) == Lower(word);
}

// "REFERENCES Table (columns)" at `at` of `text`.
LoadForeignKey References(std::string_view text, size_t at, std::string columns,
                          std::string_view statement) {
  constexpr std::string_view kReferences = "REFERENCES ";
  std::string_view rest = text.substr(at + kReferences.size());
  const size_t open = rest.find('(');
  if (open == std::string_view::npos)
    NotUnderstood(statement);
  LoadForeignKey key;
  key.columns = std::move(columns);
  // `rest` begins just after "REFERENCES ", so "REFERENCES Empresa (CodigoEmpresa)" gives the
  // table "Empresa" and the columns "CodigoEmpresa".
  key.referencedTable = Squeezed(rest.substr(0, open));
  key.referencedColumns = Squeezed(Parenthesized(rest, open, statement));
  return key;
}

// Searches a lowercase copy; since that copy has the same length, the position found is valid in
// `text` too. Gives npos when the word is absent.
size_t FindWord(std::string_view text, std::string_view word) {
  const std::string lower = Lower(text);
  return lower.find(Lower(word));
}

LoadTable ReadTable(std::string_view statement) {
  constexpr std::string_view kCreate = "CREATE TABLE ";
  if (!StartsWithWord(statement, kCreate))
    NotUnderstood(statement);
  const size_t open = statement.find('(');
  if (open == std::string_view::npos)
    NotUnderstood(statement);
  LoadTable table;
  table.name = Squeezed(statement.substr(kCreate.size(), open - kCreate.size()));
  // The items arrive squeezed, so a clause broken over lines still matches words such as "PRIMARY
  // KEY" with their single blank. Clauses are tested before columns, because whatever is left over
  // is taken for a column.
  for (const std::string& item : TopLevelItems(Parenthesized(statement, open, statement))) {
    if (StartsWithWord(item, "PRIMARY KEY")) {
      table.primaryKey = Squeezed(Parenthesized(item, item.find('('), statement));
    } else if (StartsWithWord(item, "FOREIGN KEY")) {
      const size_t columnsOpen = item.find('(');
      const std::string columns = Squeezed(Parenthesized(item, columnsOpen, statement));
      const size_t references = FindWord(item, "REFERENCES ");
      if (references == std::string::npos)
        NotUnderstood(statement);
      table.foreignKeys.push_back(References(item, references, columns, statement));
    } else if (StartsWithWord(item, "CONSTRAINT") || StartsWithWord(item, "UNIQUE") ||
               StartsWithWord(item, "CHECK") || item.empty()) {
      NotUnderstood(statement);
    } else {
      const std::string column = item.substr(0, item.find(' '));
      std::string definition = item;
      // "CodigoEmpresa INTEGER REFERENCES Empresa (CodigoEmpresa)" is split in two: a foreign key
      // on CodigoEmpresa, and the definition "CodigoEmpresa INTEGER". Left in the definition, the
      // reference would make CREATE TABLE declare the key before the rows are in. The + 1 steps
      // over the blank that begins the searched word.
      if (const size_t references = FindWord(item, " REFERENCES ");
          references != std::string::npos) {
        table.foreignKeys.push_back(References(item, references + 1, column, statement));
        definition = Squeezed(item.substr(0, references));
      }
      // A key written on the column would be created with the table, under a name the renaming in
      // SwapInLoadTables does not know, so only the separate PRIMARY KEY clause is accepted.
      if (FindWord(definition, "PRIMARY KEY") != std::string::npos ||
          FindWord(definition, "UNIQUE") != std::string::npos)
        NotUnderstood(statement);
      table.columnNames.push_back(column);
      table.columnDefinitions.push_back(std::move(definition));
    }
  }
  return table;
}

void ReadIndex(std::string_view statement, std::vector<LoadTable>& tables) {
  constexpr std::string_view kCreate = "CREATE INDEX ";
  if (!StartsWithWord(statement, kCreate))
    NotUnderstood(statement);
  const size_t on = FindWord(statement, " ON ");
  const size_t open = statement.find('(');
  // The parenthesis must follow " ON ", or the length of the table name computed below would wrap
  // round.
  if (on == std::string::npos || open == std::string_view::npos || open < on)
    NotUnderstood(statement);
  LoadIndex index;
  index.name = Squeezed(statement.substr(kCreate.size(), on - kCreate.size()));
  const std::string table = Lower(Squeezed(statement.substr(on + 4, open - on - 4)));
  index.columns = Squeezed(Parenthesized(statement, open, statement));
  // The index may spell its table in another case than CREATE TABLE did, as PostgreSQL folds
  // unquoted names. The table must already have been read.
  const auto owner = std::find_if(tables.begin(), tables.end(),
                                  [&](const LoadTable& t) { return Lower(t.name) == table; });
  if (owner == tables.end())
    NotUnderstood(statement);
  owner->indexes.push_back(std::move(index));
}

// An empty `joined` marks the first item, which gets no separator; an empty list gives an empty
// text.
std::string Join(const std::vector<std::string>& items, std::string_view separator) {
  std::string joined;
  for (const std::string& item : items)
    joined += (joined.empty() ? "" : std::string(separator)) + item;
  return joined;
}

std::string PrimaryKeyName(const LoadTable& table) {
  return Lower(table.name) + "_pkey";
}

// Made from the two table names, without the columns: a key from Funcionario to Empresa is
// "funcionario_empresa_fkey", and "nrw_load_funcionario_empresa_fkey" during the load.
std::string ForeignKeyName(const LoadTable& table, const LoadForeignKey& key) {
  return Lower(table.name) + "_" + Lower(key.referencedTable) + "_fkey";
}

}  // namespace

// Every table is read before the first index, because ReadIndex looks for the owner among them.
// The tables keep the order of the schema.
std::vector<LoadTable> LoadTables(const SchemaParts& schema) {
  std::vector<LoadTable> tables;
  for (const std::string& statement : schema.tables)
    tables.push_back(ReadTable(statement));
  for (const std::string& statement : schema.indexes)
    ReadIndex(statement, tables);
  return tables;
}

std::string LoadName(std::string_view name) {
  return std::string(kLoadPrefix) + std::string(name);
}

std::string CreateLoadTable(const LoadTable& table) {
  return "CREATE TABLE " + LoadName(table.name) + " (" + Join(table.columnDefinitions, ", ") + ")";
}

std::vector<std::string> BuildIndexes(const LoadTable& table) {
  std::vector<std::string> statements;
  if (!table.primaryKey.empty())
    statements.push_back("CREATE UNIQUE INDEX " + LoadName(PrimaryKeyName(table)) + " ON " +
                         LoadName(table.name) + " (" + table.primaryKey + ")");
  for (const LoadIndex& index : table.indexes)
    statements.push_back("CREATE INDEX " + LoadName(index.name) + " ON " + LoadName(table.name) +
                         " (" + index.columns + ")");
  return statements;
}

// PostgreSQL renames an index to the constraint that adopts it; giving both one name leaves
// nothing to rename. The index must have been built by then.
std::string DeclarePrimaryKey(const LoadTable& table) {
  if (table.primaryKey.empty())
    return "";
  const std::string key = LoadName(PrimaryKeyName(table));
  return "ALTER TABLE " + LoadName(table.name) + " ADD CONSTRAINT " + key +
         " PRIMARY KEY USING INDEX " + key;
}

// NOT VALID skips the check of rows already present, which CheckForeignKeys makes later by the
// same constraint name. Both ends of the key are temporary tables, so the old ones are not
// touched.
std::vector<std::string> DeclareForeignKeys(const LoadTable& table) {
  std::vector<std::string> statements;
  for (const LoadForeignKey& key : table.foreignKeys)
    statements.push_back("ALTER TABLE " + LoadName(table.name) + " ADD CONSTRAINT " +
                         LoadName(ForeignKeyName(table, key)) + " FOREIGN KEY (" + key.columns +
                         ") REFERENCES " + LoadName(key.referencedTable) + " (" +
                         key.referencedColumns + ") NOT VALID");
  return statements;
}

std::vector<std::string> CheckForeignKeys(const LoadTable& table) {
  std::vector<std::string> statements;
  for (const LoadForeignKey& key : table.foreignKeys)
    statements.push_back("ALTER TABLE " + LoadName(table.name) + " VALIDATE CONSTRAINT " +
                         LoadName(ForeignKeyName(table, key)));
  return statements;
}

// Naming all the tables in one statement lets tables that reference each other go in any order.
// The list must hold at least one table.
std::string DropLoadTables(const std::vector<LoadTable>& tables) {
  std::vector<std::string> names;
  for (const LoadTable& table : tables)
    names.push_back(LoadName(table.name));
  return "DROP TABLE IF EXISTS " + Join(names, ", ");
}

std::vector<std::string> SwapInLoadTables(const std::vector<LoadTable>& tables) {
  std::vector<std::string> names;
  for (const LoadTable& table : tables)
    names.push_back(table.name);
  // One statement for all: the old tables' keys between themselves go with them, and a
  // table of someone else's that depends on one of them makes it fail instead of going too.
  std::vector<std::string> statements = {"DROP TABLE IF EXISTS " + Join(names, ", ")};
  // The drop has to come first, since the old tables and their indexes hold the names wanted here.
  // Each table is renamed before its constraints, whose statements already call it by its final
  // name.
  for (const LoadTable& table : tables) {
    statements.push_back("ALTER TABLE " + LoadName(table.name) + " RENAME TO " + table.name);
    // Renaming the constraint renames its index with it, so the primary key needs no ALTER INDEX
    // as the other indexes do.
    if (!table.primaryKey.empty())
      statements.push_back("ALTER TABLE " + table.name + " RENAME CONSTRAINT " +
                           LoadName(PrimaryKeyName(table)) + " TO " + PrimaryKeyName(table));
    for (const LoadForeignKey& key : table.foreignKeys)
      statements.push_back("ALTER TABLE " + table.name + " RENAME CONSTRAINT " +
                           LoadName(ForeignKeyName(table, key)) + " TO " +
                           ForeignKeyName(table, key));
    for (const LoadIndex& index : table.indexes)
      statements.push_back("ALTER INDEX " + LoadName(index.name) + " RENAME TO " + index.name);
  }
  return statements;
}

}  // namespace payroll
