// The in-memory indexed table: index order, lookups, the current row across edits and
// inserts, exact decimals and the conversions of field values.
#include "nrw/ClientDataSet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "nrw/Exception.h"

namespace nrw {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// `size` is the longest text in characters and matters for String fields, where 0 is refused. The
// other types leave it at 0.
struct FieldSpec {
  std::string name;
  TFieldType type;
  int size = 0;
};

// Index names can be given before the fields exist because they are matched to fields in
// CreateDataSet. A misspelt name therefore fails there and not in SetIndexFieldNames.
std::unique_ptr<TnClientDataSet> MakeTable(const std::vector<FieldSpec>& fields,
                                           const std::string& index) {
  auto table = std::make_unique<TnClientDataSet>();
  table->SetIndexFieldNames(index);  // before the fields, as the work tables do it
  for (const FieldSpec& f : fields)
    table->AddField(f.name, f.type, f.size);
  table->CreateDataSet();
  return table;
}

// Every row, walked in index order, as the AsString of each field joined by '|'.
std::vector<std::string> Walk(TnClientDataSet& table) {
  // Walking moves the table: afterwards Eof is set and the last row is current. Tests that depend
  // on the position must check it before calling this.
  std::vector<std::string> out;
  for (table.First(); !table.Eof(); table.Next()) {
    std::string row;
    for (int i = 0; i < table.FieldCount(); ++i)
      row += (i ? "|" : "") + table.Fields(i).AsString();
    out.push_back(row);
  }
  return out;
}

// Reads the current row in the same form as Walk but without moving, so it can be used between
// navigation steps.
std::string CurrentRow(TnClientDataSet& table) {
  std::string row;
  for (int i = 0; i < table.FieldCount(); ++i)
    row += (i ? "|" : "") + table.Fields(i).AsString();
  return row;
}

// Writes the values by field position through Append, the setters and Post, the long way to what
// InsertRecord does in one call. Fields beyond the given values stay empty.
void AppendRow(TnClientDataSet& table, const std::vector<Variant>& values) {
  table.Append();
  for (size_t i = 0; i < values.size(); ++i)
    table.Fields(static_cast<int>(i)).SetVariant(values[i]);
  table.Post();
}

// A month-row table of the sex step at level 2.
std::unique_ptr<TnClientDataSet> SexScratch() {
  // The index order differs from the field order: Sexo is the last field but comes before Mes in
  // the index. A key {1, 1, 2, 1, 3} thus means Sexo 1 and Mes 3, while the printed row reads
  // 1|1|2|3|value|1.
  return MakeTable({{"CodigoEmpresa", TFieldType::Integer},
                    {"CodigoEstab", TFieldType::Integer},
                    {"Tipo", TFieldType::Integer},
                    {"Mes", TFieldType::Integer},
                    {"Valor", TFieldType::Decimal},
                    {"Sexo", TFieldType::Integer}},
                   "CodigoEmpresa;CodigoEstab;tipo;sexo;mes");
}

// Each case inserts its rows in mixed order and expects one exact walk, so a wrong comparison in
// any index field shows up as a misplaced row.
TEST(ClientDataSet, RowsFollowTheIndexWhateverTheInsertOrder) {
  struct Case {
    const char* what;
    std::vector<FieldSpec> fields;
    std::string index;
    // Values are in field order and rows in insertion order; `expected` holds the same rows in
    // index order.
    std::vector<std::vector<Variant>> rows;
    std::vector<std::string> expected;
  };
  // The rules behind the expected walks: an empty value sorts before every number, so "a||6" comes
  // before "a|-1.50|7". Numbers sort by value, 2 before 10 and -257 before -256. Text sorts by
  // bytes, so "B" precedes "a", and a text precedes any longer text that starts with it, as "a"
  // does "a 1". The last case uses texts alike in their first 15 or 16 characters and zero bytes,
  // which must count as characters and not end the text.
  const std::vector<Case> cases = {
      {"lower-case index names, integers as numbers, empty first",
       {{"CodigoEmpresa", TFieldType::Integer},
        {"Tipo", TFieldType::Integer},
        {"Mes", TFieldType::Integer},
        {"Valor", TFieldType::Decimal},
        {"Sexo", TFieldType::Integer}},
       "CodigoEmpresa;tipo;sexo;mes",
       {{10, 2, 1, 1.0, 1},
        {2, 2, 12, 2.0, 2},
        {2, 2, 3, 3.0, 1},
        {2, 10, 1, 4.0, 1},
        {2, 2, 1, 5.0, 2},
        {-1, 2, 1, 6.0, 1},
        {2, 2, 2, 7.0, 1},
        {Variant(), 2, 1, 8.0, 1}},
       {"|2|1|8.00|1", "-1|2|1|6.00|1", "2|2|2|7.00|1", "2|2|3|3.00|1", "2|2|1|5.00|2",
        "2|2|12|2.00|2", "2|10|1|4.00|1", "10|2|1|1.00|1"}},
      {"text by bytes, decimals as numbers",
       {{"ClassifOrgan", TFieldType::String, 25},
        {"Faixa", TFieldType::Decimal},
        {"Tipo", TFieldType::Integer}},
       "classiforgan;FAIXA",
       {{"b", 2.25, 1},
        {"a", 0.0, 2},
        {"B", -1.5, 3},
        {"\xC3\x81", 1.0, 4},  // "Á" sorts after every ASCII letter by its bytes
        {"", 1.0, 5},
        {"a", Variant(), 6},
        {"a", -1.5, 7},
        {"a", 10.0, 8},
        {"a", 9.99, 9},
        {"a 1", 0.0, 10}},
       {"|1.00|5", "B|-1.50|3", "a||6", "a|-1.50|7", "a|0.00|2", "a|9.99|9", "a|10.00|8",
        "a 1|0.00|10", "b|2.25|1", "\xC3\x81|1.00|4"}},
      {"numbers of every length and sign",
       {{"I", TFieldType::Integer}, {"D", TFieldType::Decimal}},
       "I;D",
       {{256, 1.0},
        {-1, 1.0},
        {INT_MAX, 1.0},
        {-257, 1.0},
        {0, "-9999999999999999.99"},
        {INT_MIN, 1.0},
        {-256, 1.0},
        {255, 1.0},
        {0, "9999999999999999.99"},
        {-2, 1.0},
        {0, -2.56},
        {65536, 1.0},
        {0, 0.0},
        {0, 2.55},
        {0, Variant()},
        {0, -0.01}},
       {"-2147483648|1.00", "-257|1.00", "-256|1.00", "-2|1.00", "-1|1.00", "0|",
        "0|-9999999999999999.99", "0|-2.56", "0|-0.01", "0|0.00", "0|2.55", "0|9999999999999999.99",
        "255|1.00", "256|1.00", "65536|1.00", "2147483647|1.00"}},
      {"long texts and zero bytes",
       {{"T", TFieldType::String, 40}, {"I", TFieldType::Integer}},
       "T;I",
       {{"0123456789abcdefZ", 1},
        {std::string("a\0", 2), 1},
        {"0123456789abcdef", 2},
        {"0123456789abcdefZ", -5},
        {"a", 9},
        {std::string("a\0b", 3), 1},
        {"0123456789abcdeg", 0},
        {"0123456789abcdefY", 7},
        {std::string("\0", 1), 1}},
       {std::string("\0|1", 3), "0123456789abcdef|2", "0123456789abcdefY|7", "0123456789abcdefZ|-5",
        "0123456789abcdefZ|1", "0123456789abcdeg|0", "a|9", std::string("a\0|1", 4),
        std::string("a\0b|1", 5)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto table = MakeTable(c.fields, c.index);
    for (const auto& row : c.rows)
      table->InsertRecord(row);
    // The count is checked apart from the walk, so a row that is counted but not reachable, or the
    // reverse, is told apart from a wrong order.
    EXPECT_EQ(table->RecordCount(), static_cast<int>(c.rows.size()));
    EXPECT_THAT(Walk(*table), ElementsAreArray(c.expected));
  }
}

TEST(ClientDataSet, FindKeyWithLeadingValuesFindsTheFirstRowOfThePrefix) {
  auto table = SexScratch();
  // In index order these are (1,1,5,1,1), (1,2,4,1,7), (1,2,4,2,1), (1,2,5,1,1), (1,2,5,2,3) and
  // (2,1,5,1,1), each given as company, establishment, tipo, sexo and mes.
  const std::vector<std::vector<Variant>> rows = {{1, 2, 5, 3, 1.0, 2}, {1, 1, 5, 1, 2.0, 1},
                                                  {1, 2, 4, 7, 3.0, 1}, {2, 1, 5, 1, 4.0, 1},
                                                  {1, 2, 5, 1, 5.0, 1}, {1, 2, 4, 1, 6.0, 2}};
  for (const auto& row : rows)
    table->InsertRecord(row);

  // `key` is in index order while `row` is in field order, so {1, 2, 5, 2} is matched by
  // 1|2|5|3|1.00|2, whose last field is the sexo 2.
  struct Case {
    std::vector<Variant> key;
    bool found;
    std::string row;  // the current row afterwards
  };
  // A shorter key matches all rows that begin with its values, and the first of them in index
  // order wins: {1, 2} finds the row of tipo 4, sexo 1 and mes 7. The key without values matches
  // every row and so finds the first. The missing keys lie before, between and after the stored
  // ones.
  const std::vector<Case> cases = {
      {{1, 2}, true, "1|2|4|7|3.00|1"},    {{2}, true, "2|1|5|1|4.00|1"},
      {{1, 2, 5}, true, "1|2|5|1|5.00|1"}, {{1, 2, 5, 2}, true, "1|2|5|3|1.00|2"},
      {{}, true, "1|1|5|1|2.00|1"},        {{1, 2, 5, 1, 1}, true, "1|2|5|1|5.00|1"},
      {{1, 3}, false, "1|2|5|1|5.00|1"},   {{0}, false, "1|2|5|1|5.00|1"},
      {{3}, false, "1|2|5|1|5.00|1"},      {{1, 2, 5, 1, 2}, false, "1|2|5|1|5.00|1"},
  };
  // Each case starts on the same row, so a miss shows that the position did not move.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.row));
    ASSERT_TRUE(table->FindKey({1, 2, 5, 1}));
    EXPECT_EQ(table->FindKey(c.key), c.found);
    EXPECT_EQ(CurrentRow(*table), c.row);
    // A miss must not set Eof either; callers that walk on after a failed lookup continue from the
    // row they were on.
    EXPECT_FALSE(table->Eof());
  }
  // Walking on from a prefix lookup stays inside index order.
  ASSERT_TRUE(table->FindKey({1, 2}));
  table->Next();
  EXPECT_EQ(CurrentRow(*table), "1|2|4|1|6.00|2");

  // Six values for an index of five fields is a mistake of the caller and throws, where a key that
  // is just absent returns false.
  EXPECT_THROW(table->FindKey({1, 2, 5, 1, 1, 9}), Exception);
}

TEST(ClientDataSet, FindKeyComparesEachValueAsItsFieldsType) {
  auto table = MakeTable({{"Codigo", TFieldType::Integer},
                          {"Faixa", TFieldType::Decimal},
                          {"Desc", TFieldType::String, 50}},
                         "Codigo;Faixa;Desc");
  // The two rows differ in both Faixa and Desc, so the Desc read after each lookup shows which one
  // was found.
  table->InsertRecord({7, 5.0, "Outros "});
  table->InsertRecord({7, 5.25, "10"});

  EXPECT_TRUE(table->FindKey({7, 5, "Outros "}));  // integer 5 equals the decimal 5.00
  EXPECT_EQ(table->Fields(2).AsString(), "Outros ");
  EXPECT_TRUE(table->FindKey({"7", "5.25", 10}));  // texts and numbers converted
  EXPECT_EQ(table->Fields(2).AsString(), "10");
  // The key has only two of the three index values, so Desc plays no part; 5.0 picks the row of
  // 5.00 and passes over 5.25.
  EXPECT_TRUE(table->FindKey({7.0, 5.0}));
  EXPECT_EQ(table->Fields(2).AsString(), "Outros ");
  EXPECT_FALSE(table->FindKey({7, 5, "Outros"}));   // bytes count: no trailing blank
  EXPECT_FALSE(table->FindKey({7, 5, "outros "}));  // nor letter case
  // Sixty characters cannot be stored in a field of fifty. As a lookup value such text simply
  // finds nothing, whereas writing it to the field would throw.
  EXPECT_FALSE(table->FindKey({7, 5, std::string(60, 'x')}));
  // The three misses left the row found by {7.0, 5.0} current.
  EXPECT_EQ(table->Fields(2).AsString(), "Outros ");
}

TEST(ClientDataSet, PostKeepsTheEditedRowCurrentAndMovesItWhenItsKeyChanged) {
  auto table = SexScratch();
  // The five rows differ only in Mes, the last index field, so editing that one value decides a
  // row's place.
  for (int mes = 1; mes <= 5; ++mes)
    table->InsertRecord({1, 1, 2, mes, 1.0, 1});

  // Accumulating into a row keeps it current and in place.
  ASSERT_TRUE(table->FindKey({1, 1, 2, 1, 3}));
  table->Edit();
  // The field object refers to a field of the table and not to a copied value: it is written
  // through here, and the change shows in the current row after Post.
  TnField valor = table->FieldByName("valor");
  valor.SetFloat(valor.AsFloat() + 2.5);
  table->Post();
  EXPECT_EQ(CurrentRow(*table), "1|1|2|3|3.50|1");
  table->Next();
  EXPECT_EQ(table->Fields(3).AsInteger(), 4);

  // Editing the key of the second row moves it last; it stays current, at its new place.
  ASSERT_TRUE(table->FindKey({1, 1, 2, 1, 2}));
  table->Edit();
  table->FieldByName("Mes").SetInteger(9);
  table->Post();
  EXPECT_EQ(CurrentRow(*table), "1|1|2|9|1.00|1");
  EXPECT_EQ(table->RecordCount(), 5);
  // The row with Mes 9 is now the last, so Next finds nothing after it and sets Eof.
  table->Next();
  EXPECT_TRUE(table->Eof());

  // Moving the last row to the front: Next continues from its new place.
  table->Edit();
  table->FieldByName("Mes").SetInteger(0);
  table->Post();
  // With Mes 0 the row stands first, so the next one is Mes 1. Going on from its old place at the
  // end would have set Eof instead.
  table->Next();
  EXPECT_EQ(table->Fields(3).AsInteger(), 1);

  // Writing a key field with the value it already has does not move the row.
  ASSERT_TRUE(table->FindKey({1, 1, 2, 1, 4}));
  table->Edit();
  table->Fields(3).SetInteger(4);
  // 777 hundredths is the value 7.77 in the walk below; Valor is not in the index, so writing it
  // cannot move the row.
  table->Fields(4).SetHundredths(777);
  table->Post();
  table->Next();
  EXPECT_EQ(table->Fields(3).AsInteger(), 5);

  EXPECT_THAT(Walk(*table), ElementsAreArray({"1|1|2|0|1.00|1", "1|1|2|1|1.00|1", "1|1|2|3|3.50|1",
                                              "1|1|2|4|7.77|1", "1|1|2|5|1.00|1"}));
}

TEST(ClientDataSet, InsertsKeepTheCurrentRowUsable) {
  auto table = MakeTable({{"K", TFieldType::Integer}}, "K");
  // A thousand even keys, 0 to 1998, leave a gap at each odd number. The later inserts land inside
  // the order and not at its end.
  for (int k = 0; k < 2000; k += 2)
    table->InsertRecord({k});
  // Each insert makes its row current; Next goes on from there although the tree changed.
  table->InsertRecord({1001});
  table->Next();
  EXPECT_EQ(table->Fields(0).AsInteger(), 1002);
  // Append does not mean the end of the table: the row takes its place by key on Post, so 5 comes
  // between 4 and 6.
  table->Append();
  table->Fields(0).SetInteger(5);
  table->Post();
  table->Next();
  EXPECT_EQ(table->Fields(0).AsInteger(), 6);
  // A pending row is posted by moving on.
  table->Append();
  table->Fields(0).SetInteger(7);
  // Next first posts the pending row 7 and then steps on from its place in the index, which gives
  // 8.
  table->Next();
  EXPECT_EQ(table->Fields(0).AsInteger(), 8);
  // The 1000 even rows plus 1001, 5 and 7; the row posted by Next counts like the others.
  EXPECT_EQ(table->RecordCount(), 1003);
}

TEST(ClientDataSet, RowsWithEqualKeysKeepTheirPostingOrder) {
  // cdsSexo: indexed without Sexo, the lower sex code posted first.
  auto table = MakeTable({{"CodigoEmpresa", TFieldType::Integer},
                          {"Jan", TFieldType::Decimal},
                          {"Tipo", TFieldType::Integer},
                          {"Sexo", TFieldType::Integer}},
                         "CodigoEmpresa;Tipo");
  // Rows of the same key are added by both ways, AppendRow and InsertRecord, to show that they
  // share one posting order.
  AppendRow(*table, {1, 3.0, 5, 1});
  table->InsertRecord({2, 9.0, 5, 1});
  AppendRow(*table, {1, 4.0, 5, 2});
  table->InsertRecord({1, 5.0, 5, 3});
  table->InsertRecord({1, 1.0, 4, 9});
  EXPECT_THAT(Walk(*table), ElementsAreArray({"1|1.00|4|9", "1|3.00|5|1", "1|4.00|5|2",
                                              "1|5.00|5|3", "2|9.00|5|1"}));
  // Three rows have the key 1 and 5. The lookup gives the one posted first, which callers rely on
  // when they take the lowest Sexo from it.
  ASSERT_TRUE(table->FindKey({1, 5}));
  EXPECT_EQ(table->FieldByName("Sexo").AsInteger(), 1);

  // Editing a non-key field keeps the row among its equals; a row whose key is edited
  // into a group comes after the rows already there.
  table->Edit();
  table->FieldByName("Jan").SetFloat(3.5);
  table->Post();
  ASSERT_TRUE(table->FindKey({2, 5}));
  table->Edit();
  // This row was posted second, before two of the rows it now joins. It still goes behind all
  // three, since a changed key counts as a new arrival in its group.
  table->FieldByName("CodigoEmpresa").SetInteger(1);
  table->Post();
  EXPECT_THAT(Walk(*table), ElementsAreArray({"1|1.00|4|9", "1|3.50|5|1", "1|4.00|5|2",
                                              "1|5.00|5|3", "1|9.00|5|1"}));
}

// Eof means that a Next found no further row, not that the last row is current. After the first
// Next the table stands on "two" with Eof still false; the second Next sets it without leaving the
// row.
TEST(ClientDataSet, NextOnTheLastRowSetsEofAndLeavesItCurrent) {
  auto table = MakeTable({{"K", TFieldType::Integer}, {"V", TFieldType::String, 10}}, "K");
  table->InsertRecord({2, "two"});
  table->InsertRecord({1, "one"});
  table->First();
  EXPECT_FALSE(table->Eof());
  table->Next();
  EXPECT_FALSE(table->Eof());
  table->Next();
  EXPECT_TRUE(table->Eof());
  EXPECT_EQ(table->Fields(1).AsString(), "two");
  // Calling Next again at the end changes nothing, and First clears Eof.
  table->Next();
  EXPECT_TRUE(table->Eof());
  EXPECT_EQ(table->Fields(0).AsInteger(), 2);
  table->First();
  EXPECT_FALSE(table->Eof());
  EXPECT_EQ(table->Fields(0).AsInteger(), 1);
}

TEST(ClientDataSet, AnEmptyTableIsAtItsEndAtOnce) {
  auto table = SexScratch();
  EXPECT_TRUE(table->Eof());
  EXPECT_TRUE(table->IsEmpty());
  EXPECT_EQ(table->RecordCount(), 0);
  table->First();
  EXPECT_TRUE(table->Eof());
  table->Next();
  EXPECT_TRUE(table->Eof());
  // Even the key without values, which matches any row, finds none here.
  EXPECT_FALSE(table->FindKey({1}));
  EXPECT_FALSE(table->FindKey({}));
  // With no current row the fields can still be read and give the empty value. Only Edit, which
  // needs a row to change, throws.
  EXPECT_TRUE(table->Fields(4).IsNull());
  EXPECT_EQ(table->Fields(4).AsFloat(), 0.0);
  EXPECT_THROW(table->Edit(), Exception);
  EXPECT_EQ(table->FieldCount(), 6);
}

TEST(ClientDataSet, EmptyFieldsReadAsZeroAndEmptyText) {
  auto table = MakeTable(
      {{"I", TFieldType::Integer}, {"D", TFieldType::Decimal}, {"S", TFieldType::String, 5}}, "");
  // A record without values still adds a row, with every field empty.
  table->InsertRecord({});
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    TnField f = table->Fields(i);
    EXPECT_TRUE(f.IsNull());
    EXPECT_EQ(f.AsInteger(), 0);
    EXPECT_EQ(f.AsFloat(), 0.0);
    // An empty field reads as 0 in each numeric form, so a caller that must tell an empty value
    // from a stored zero has to ask IsNull.
    EXPECT_EQ(f.AsHundredths(), 0);
    EXPECT_EQ(f.AsString(), "");
    EXPECT_TRUE(f.AsVariant().IsEmpty());
  }
  table->Edit();
  table->Fields(0).SetInteger(0);
  table->Fields(1).SetHundredths(0);
  table->Post();
  EXPECT_FALSE(table->Fields(0).IsNull());  // a zero is a value
  EXPECT_FALSE(table->Fields(1).IsNull());
  EXPECT_EQ(table->Fields(1).AsString(), "0.00");
  // Clear and writing an empty Variant are two ways to the same state; both must undo the stored
  // zeros.
  table->Edit();
  table->Fields(0).Clear();
  table->Fields(1).SetVariant(Variant());
  table->Post();
  EXPECT_TRUE(table->Fields(0).IsNull());
  EXPECT_TRUE(table->Fields(1).IsNull());
}

TEST(ClientDataSet, DecimalsAddUpExactly) {
  auto table =
      MakeTable({{"Desc", TFieldType::String, 50}, {"Valor", TFieldType::Decimal}}, "Desc");
  table->InsertRecord({"Outros ", 10.25});
  table->Edit();
  // This one object is used through all the edits below, so it must follow the current row's value
  // across each Edit and Post.
  TnField valor = table->Fields(1);
  // 10.25 + 5.50 is 15.75, kept as 1575 hundredths. AsFloat and SetFloat convert on the way out
  // and in, and the rounding in SetFloat drops any binary remainder.
  valor.SetFloat(valor.AsFloat() + 5.50);
  table->Post();
  EXPECT_EQ(valor.AsHundredths(), 1575);
  EXPECT_EQ(valor.AsString(), "15.75");
  EXPECT_EQ(valor.AsFloat(), 15.75);

  table->Edit();
  // 1575 + 1025 gives 2600 hundredths, which reads as "26.00": two decimals are shown even when
  // they are zero.
  valor.SetHundredths(valor.AsHundredths() + 1025);
  table->Post();
  EXPECT_EQ(valor.AsString(), "26.00");

  // Ten additions of 0.10 through doubles give exactly 1.00 more, not 0.9999999.
  table->Edit();
  valor.SetHundredths(0);
  for (int i = 0; i < 10; ++i)
    valor.SetFloat(valor.AsFloat() + 0.1);
  table->Post();
  EXPECT_EQ(valor.AsHundredths(), 100);

  // Large sums stay exact to the cent.
  table->Edit();
  valor.SetString("9999999999999999.98");
  // The addition is done in hundredths because a double cannot hold it: near 10000000000000000
  // neighbouring doubles lie 2 apart, so one cent would be lost.
  valor.SetHundredths(valor.AsHundredths() + 1);
  table->Post();
  EXPECT_EQ(valor.AsString(), "9999999999999999.99");
}

TEST(ClientDataSet, DecimalsRoundHalfAwayFromZeroToHundredths) {
  auto table = MakeTable({{"D", TFieldType::Decimal}, {"I", TFieldType::Integer}}, "");
  // The row stays pending for the whole test, which lets the field be written again and again
  // without an Edit before each value.
  table->Append();
  TnField d = table->Fields(0);
  struct FloatCase {
    double value;
    int64_t hundredths;
    const char* text;
  };
  // 1.005 and 2.675 are stored as doubles slightly below those values, yet must give 101 and 268,
  // so rounding follows the decimal value as written. 0.004999 must still give 0, so values are
  // not just nudged upwards. A small negative that rounds to zero shows no minus sign: -0.004
  // reads as "0.00".
  const std::vector<FloatCase> floats = {
      {0.125, 13, "0.13"},
      {1.005, 101, "1.01"},
      {2.675, 268, "2.68"},
      {-2.675, -268, "-2.68"},
      {0.005, 1, "0.01"},
      {-0.005, -1, "-0.01"},
      {0.004999, 0, "0.00"},
      {-0.004, 0, "0.00"},
      {12.5, 1250, "12.50"},
      {-0.05, -5, "-0.05"},
      {1234567.891, 123456789, "1234567.89"},
      {0.1 + 0.2, 30, "0.30"},
      {1e-300, 0, "0.00"},
  };
  for (const FloatCase& c : floats) {
    SCOPED_TRACE(c.value);
    d.SetFloat(c.value);
    EXPECT_EQ(d.AsHundredths(), c.hundredths);
    EXPECT_EQ(d.AsString(), c.text);
  }
  struct TextCase {
    const char* text;
    int64_t hundredths;
  };
  // Text is rounded once, from all its digits: "12.344999" gives 1234, where rounding first to
  // 12.345 and then again would give 1235. Surrounding blanks, a plus sign, leading zeros and a
  // missing digit on one side of the point are accepted.
  const std::vector<TextCase> texts = {{"12.345", 1235}, {"12.344999", 1234}, {"-0.005", -1},
                                       {" 7 ", 700},     {"12.5", 1250},      {".5", 50},
                                       {"+3.", 300},     {"-0", 0},           {"007.10", 710}};
  for (const TextCase& c : texts) {
    SCOPED_TRACE(c.text);
    d.SetString(c.text);
    EXPECT_EQ(d.AsHundredths(), c.hundredths);
  }
  // A whole number means units and not hundredths: 5 is stored as 500.
  d.SetVariant(Variant(int64_t{5}));
  EXPECT_EQ(d.AsHundredths(), 500);
  d.SetInteger(-3);
  EXPECT_EQ(d.AsHundredths(), -300);

  // Reading a decimal as an integer rounds the same way.
  d.SetString("2.50");
  EXPECT_EQ(d.AsInteger(), 3);
  d.SetString("-2.50");
  EXPECT_EQ(d.AsInteger(), -3);
  d.SetString("2.49");
  EXPECT_EQ(d.AsInteger(), 2);

  // A decimal comma, an exponent, a second point, inner blanks and a sign or point without digits
  // are refused. Empty text is the exception in the list, as it clears the field.
  for (const char* bad : {"", "abc", "1,5", "1.2.3", "1e5", "-", ".", "5 5"}) {
    SCOPED_TRACE(bad);
    if (*bad == '\0') {
      d.SetString(bad);  // empty text empties the field
      EXPECT_TRUE(d.IsNull());
    } else {
      EXPECT_THROW(d.SetString(bad), EConvertError);
    }
  }
}

// The limit is 18 digits in all, two of them after the point, so the largest size in hundredths is
// 999999999999999999. A value beyond it throws and leaves the field unchanged; it is neither
// clipped nor wrapped.
TEST(ClientDataSet, ValuesBeyondEighteenDigitsAreRefused) {
  auto table = MakeTable({{"Valor", TFieldType::Decimal}}, "");
  table->Append();
  TnField valor = table->Fields(0);
  valor.SetString("9999999999999999.99");  // 18 digits: the largest value
  valor.SetString("-9999999999999999.99");
  valor.SetHundredths(999'999'999'999'999'999);
  // This is the last accepted write, so each refused one below must leave 1000000000000000.00 in
  // place.
  valor.SetFloat(1e15);
  EXPECT_EQ(valor.AsString(), "1000000000000000.00");

  // Runs one write and expects a range error naming the field. EConvertError is caught before
  // Exception so that it counts as a failure, even where it would also match the general handler.
  // The value is checked after the catch blocks, however the write ended.
  const auto expectRefused = [&](auto write, const char* what) {
    SCOPED_TRACE(what);
    try {
      write();
      ADD_FAILURE() << "accepted";
    } catch (const EConvertError& e) {
      ADD_FAILURE() << "conversion error instead of a range error: " << e.what();
    } catch (const Exception& e) {
      EXPECT_THAT(e.Message(), HasSubstr("'Valor'"));
    }
    EXPECT_EQ(valor.AsString(), "1000000000000000.00");  // left as it was
  };
  expectRefused([&] { valor.SetString("10000000000000000"); }, "17 digits before the point");
  // The text itself is below the limit with its half cent, but rounding makes it
  // 10000000000000000.00. The range must therefore be checked after rounding.
  expectRefused([&] { valor.SetString("9999999999999999.995"); }, "rounds up to 19 digits");
  expectRefused([&] { valor.SetHundredths(1'000'000'000'000'000'000); }, "hundredths");
  // 1e16 is 1000000000000000000 hundredths, one more than the largest value allowed. Not-a-number
  // and infinity take the same range error and not a conversion error.
  expectRefused([&] { valor.SetFloat(1e16); }, "double");
  expectRefused([&] { valor.SetFloat(-1e300); }, "huge double");
  expectRefused([&] { valor.SetFloat(std::nan("")); }, "not a number");
  expectRefused([&] { valor.SetFloat(INFINITY); }, "infinity");
  expectRefused([&] { valor.SetVariant(Variant(int64_t{10'000'000'000'000'000})); }, "integer");
}

TEST(ClientDataSet, TextLongerThanItsFieldIsRefusedNotCut) {
  auto table = MakeTable({{"Faixa", TFieldType::String, 5}}, "Faixa");
  table->Append();
  TnField faixa = table->Fields(0);
  faixa.SetString("abcde");
  // The size of 5 counts characters, not bytes, so accented text may take more than five bytes.
  faixa.SetString("\xC3\xA1\xC3\xA1\xC3\xA1\xC3\xA1\xC3\xA1");  // five "á": 10 bytes, 5 characters
  EXPECT_EQ(faixa.AsString().size(), 10u);
  try {
    faixa.SetString("abcdef");
    ADD_FAILURE() << "accepted";
  } catch (const Exception& e) {
    EXPECT_THAT(e.Message(), HasSubstr("'Faixa'"));
  }
  // Six characters in eleven bytes: one letter more than the text that was accepted.
  EXPECT_THROW(faixa.SetString("\xC3\xA1\xC3\xA1\xC3\xA1\xC3\xA1\xC3\xA1z"), Exception);
  // The number is turned into text first, and "123456" has six characters, so the size rule
  // applies to converted values too.
  EXPECT_THROW(faixa.SetVariant(Variant(int64_t{123456})), Exception);
  EXPECT_THROW(table->InsertRecord({"abcdef"}), Exception);
  table->Post();
  EXPECT_EQ(table->RecordCount(), 1);  // the refused InsertRecord left nothing behind
  // The refused writes changed nothing, and the one row left is the one begun by Append.
  EXPECT_EQ(faixa.AsString(), "\xC3\xA1\xC3\xA1\xC3\xA1\xC3\xA1\xC3\xA1");
}

TEST(ClientDataSet, IntegerFieldsConvertStrictly) {
  auto table = MakeTable({{"I", TFieldType::Integer}, {"S", TFieldType::String, 12}}, "");
  table->Append();
  TnField i = table->Fields(0);
  // Blanks around a number are accepted here, unlike in an SQLite result, where ' 42' is refused.
  i.SetString(" 42 ");
  EXPECT_EQ(i.AsInteger(), 42);
  EXPECT_EQ(i.AsString(), "42");
  EXPECT_EQ(i.AsFloat(), 42.0);
  EXPECT_EQ(i.AsHundredths(), 4200);
  EXPECT_THROW(i.SetString("12a"), EConvertError);
  EXPECT_THROW(i.SetString("1.5"), EConvertError);
  EXPECT_THROW(i.SetVariant(Variant("x")), EConvertError);
  // 3000000000 is a proper number but above 2147483647, the largest 32-bit integer, so it is
  // refused and not wrapped to a negative value.
  EXPECT_THROW(i.SetVariant(Variant(int64_t{3'000'000'000})), Exception);
  EXPECT_THROW(i.SetFloat(3e9), Exception);
  // None of the five refused writes touched the 42.
  EXPECT_EQ(i.AsInteger(), 42);
  // A double is rounded half away from zero, -2.5 to -3, while the text "1.5" was refused: only
  // text has to be a whole number already.
  i.SetFloat(-2.5);
  EXPECT_EQ(i.AsInteger(), -3);
  i.SetInteger(INT_MIN);
  EXPECT_EQ(i.AsString(), "-2147483648");
  EXPECT_EQ(i.AsVariant().AsInteger(), INT_MIN);

  TnField s = table->Fields(1);
  // A String field keeps the text form of a number and converts it back on each read. 2.5 is held
  // as "2.5", without the two fixed decimals of a Decimal field, and reads as 250 hundredths.
  s.SetInteger(-17);
  EXPECT_EQ(s.AsString(), "-17");
  EXPECT_EQ(s.AsInteger(), -17);
  s.SetFloat(2.5);
  EXPECT_EQ(s.AsString(), "2.5");
  EXPECT_EQ(s.AsHundredths(), 250);
  s.SetString("abc");
  EXPECT_THROW(s.AsInteger(), EConvertError);
  EXPECT_THROW(s.AsFloat(), EConvertError);
}

TEST(ClientDataSet, NamesMatchIgnoringCaseAndUnknownNamesAreErrors) {
  auto table = SexScratch();
  EXPECT_EQ(table->FindField("codigoempresa"), 0);
  EXPECT_EQ(table->FieldIndex("VALOR"), 4);
  // FindField reports an unknown name as -1, but FieldByName throws and names it, so a misspelt
  // name cannot pass for an empty field.
  EXPECT_EQ(table->FindField("Nada"), -1);
  try {
    table->FieldByName("Nada");
    ADD_FAILURE() << "accepted";
  } catch (const Exception& e) {
    EXPECT_THAT(e.Message(), HasSubstr("'Nada'"));
  }
  EXPECT_THROW(table->Fields(6), Exception);
  EXPECT_THROW(table->Fields(-1), Exception);

  TnClientDataSet bad;
  // The wrong name is accepted here, since no fields exist yet to compare it with. CreateDataSet
  // reports it and leaves the table inactive.
  bad.SetIndexFieldNames("CodigoEmpresa;Tipoo");
  bad.AddField("CodigoEmpresa", TFieldType::Integer);
  bad.AddField("Tipo", TFieldType::Integer);
  try {
    bad.CreateDataSet();
    ADD_FAILURE() << "accepted";
  } catch (const Exception& e) {
    EXPECT_THAT(e.Message(), HasSubstr("'Tipoo'"));
  }
  EXPECT_FALSE(bad.Active());

  TnClientDataSet twice;
  twice.AddField("Tipo", TFieldType::Integer);
  // Names are compared ignoring case when fields are added too; otherwise a lookup for "tipo"
  // would match two fields.
  EXPECT_THROW(twice.AddField("TIPO", TFieldType::Integer), Exception);
  EXPECT_THROW(twice.AddField("Desc", TFieldType::String), Exception);  // no size
}

TEST(ClientDataSet, RowOperationsNeedTheRightState) {
  TnClientDataSet table;
  table.AddField("K", TFieldType::Integer);
  table.SetIndexFieldNames(";K");  // an empty name before the ';' is ignored
  // Rows need CreateDataSet first. Afterwards the fields and the index are fixed, and a second
  // CreateDataSet throws as well.
  EXPECT_THROW(table.InsertRecord({1}), Exception);
  EXPECT_THROW(table.First(), Exception);
  table.CreateDataSet();
  EXPECT_THROW(table.AddField("L", TFieldType::Integer), Exception);
  EXPECT_THROW(table.SetIndexFieldNames("K"), Exception);
  EXPECT_THROW(table.CreateDataSet(), Exception);
  table.InsertRecord({1});
  // Writing a field needs Edit or Append first. InsertRecord posts its own row, so the table is
  // back to browsing after it.
  EXPECT_THROW(table.Fields(0).SetInteger(2), Exception);  // browsing: not editable
  EXPECT_THROW(table.InsertRecord({1, 2}), Exception);     // more values than fields
  // Post without a pending change does nothing, so callers may post without checking the state.
  table.Post();                                            // nothing to post
  EXPECT_EQ(table.RecordCount(), 1);
  EXPECT_EQ(table.Fields(0).AsInteger(), 1);
}

// Random inserts, lookups and key edits against an ordered multimap, whose equal keys also
// keep their insertion order.
TEST(ClientDataSet, MatchesAnOrderedModelUnderRandomOperations) {
  using Key = std::tuple<int64_t, int64_t, std::string>;  // empty integer as INT64_MIN
  // Maps each key to the Id of its row. Equal keys stay in insertion order, so comparing Ids
  // checks the order inside a group and not just the order of the keys.
  std::multimap<Key, int> model;
  auto table = MakeTable({{"Id", TFieldType::Integer},
                          {"CodigoEmpresa", TFieldType::Integer},
                          {"Valor", TFieldType::Decimal},
                          {"ClassifOrgan", TFieldType::String, 25}},
                         "CodigoEmpresa;Valor;ClassifOrgan");
  // The fixed seed repeats the same operations on every run, so a failing step number can be found
  // again.
  std::mt19937 random(20240611);
  // Gives 0 to n - 1, so n must be above zero; the unsigned divisor keeps the result from going
  // negative.
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // Short and long texts (beyond what the index keeps beside each row), zero bytes, and
  // numbers of one to eight bytes of either sign.
  const std::vector<std::string> texts = {"",
                                          "01",
                                          "01.1",
                                          "01.10",
                                          "02",
                                          "A",
                                          "a",
                                          "\xC3\x81",
                                          std::string("a\0", 2),
                                          "01.02.003.004.005",
                                          "01.02.003.004.005.6",
                                          "01.02.003.004.006"};
  // INT64_MIN marks an empty field. As the smallest value it sorts first in the model, just as
  // empty fields do in the table. The short lists make equal keys and successful lookups frequent.
  const std::vector<int64_t> integers = {INT64_MIN, -1, 0, 1, 2, 255, 256, -256, -257, INT_MAX};
  const std::vector<int64_t> hundredths = {
      INT64_MIN, -375, -1, 0, 1, 125, 250, 65536, 999'999'999'999'999'999};
  const auto pickFrom = [&](const auto& list) {
    return list[static_cast<size_t>(pick(static_cast<int>(list.size())))];
  };
  const auto randomKey = [&] {
    return Key{pickFrom(integers), pickFrom(hundredths), pickFrom(texts)};
  };
  // Turns a model key into values for the table, in index order. The decimal goes in as text
  // because the largest one, 18 digits long, would not survive a double.
  const auto keyValues = [](const Key& key) {
    const auto& [empresa, valor, text] = key;
    // Pads to three digits so that one always stands before the point: -1 becomes "001" and then
    // "-0.01", and 125 becomes "1.25". The empty marker must not come here, since INT64_MIN has no
    // positive counterpart; it is replaced by an empty Variant first.
    const auto decimalText = [](int64_t h) {
      const std::string digits = std::to_string(h < 0 ? -h : h);
      const std::string padded =
          std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
      return (h < 0 ? "-" : "") + padded.substr(0, padded.size() - 2) + "." +
             padded.substr(padded.size() - 2);
    };
    return std::vector<Variant>{empresa == INT64_MIN ? Variant() : Variant(empresa),
                                valor == INT64_MIN ? Variant() : Variant(decimalText(valor)),
                                Variant(text)};
  };

  int nextId = 0;
  for (int step = 0; step < 4000; ++step) {
    // Of ten equal chances, 0 to 2 insert in one call, 3 to 5 append field by field, 6 and 7 only
    // look up, and 8 and 9 look up and then change the key.
    const int action = pick(10);
    if (action < 6) {
      const Key key = randomKey();
      const std::vector<Variant> values = keyValues(key);
      const int id = nextId++;
      if (action < 3) {
        table->InsertRecord({id, values[0], values[1], values[2]});
      } else {
        table->Append();
        // The fields are written out of index order on purpose: the row's place must depend on the
        // values at Post, not on the order of the writes.
        table->Fields(3).SetVariant(values[2]);
        table->Fields(0).SetInteger(id);
        table->Fields(2).SetVariant(values[1]);
        table->Fields(1).SetVariant(values[0]);
        table->Post();
      }
      model.emplace(key, id);
      // The new row must be current after either way of adding it.
      ASSERT_EQ(table->Fields(0).AsInteger(), id);
    } else {
      const Key key = randomKey();
      // `find` may return any of several equal keys, so it only tells whether the key exists.
      // `lower_bound` then gives the earliest of them, the row FindKey has to return.
      const auto found = model.find(key) == model.end() ? model.end() : model.lower_bound(key);
      ASSERT_EQ(table->FindKey(keyValues(key)), found != model.end()) << step;
      if (found == model.end())
        continue;
      ASSERT_EQ(table->Fields(0).AsInteger(), found->second) << step;
      if (action >= 8) {
        // The new key may equal the old one. The row is then put back in front of its equals,
        // where it stood as the first one found; with another key it goes behind the rows already
        // in that group.
        const Key moved = randomKey();
        const std::vector<Variant> values = keyValues(moved);
        table->Edit();
        table->Fields(1).SetVariant(values[0]);
        table->Fields(2).SetVariant(values[1]);
        table->Fields(3).SetVariant(values[2]);
        table->Post();
        // The Id is copied first because `found` is no longer valid once its entry is erased.
        const int id = found->second;
        model.erase(found);
        // A row whose key did not change keeps its place among its equals.
        if (moved == key)
          model.emplace_hint(model.lower_bound(key), key, id);
        else
          model.emplace(moved, id);
        ASSERT_EQ(table->Fields(0).AsInteger(), id);
      }
    }
  }
  // The sizes are compared before the walk, so a lost or doubled row is reported as such and not
  // as a difference in order.
  ASSERT_EQ(table->RecordCount(), static_cast<int>(model.size()));
  std::vector<int> expected, actual;
  for (const auto& [key, id] : model)
    expected.push_back(id);
  for (table->First(); !table->Eof(); table->Next())
    actual.push_back(table->Fields(0).AsInteger());
  EXPECT_EQ(actual, expected);
}

}  // namespace
}  // namespace nrw
