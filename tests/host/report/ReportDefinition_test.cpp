// Report definition files: the bundled definition, date defaults resolved against a given
// day, and the errors of a missing or malformed file.
#include "nrw/ReportDefinition.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "nrw/Exception.h"
#include "support/MessageLanguage.h"
#include "support/ReportFixture.h"

namespace nrw {
namespace {

// A definition file written for one test, removed when the test ends.
class DefinitionFile {
 public:
  // mkstemp overwrites the six X's in place, so the template has to be a writable array, not a
  // pointer to a literal. It also creates the file, which reserves a unique name. The name has no
  // extension, which the test of the default definition name relies on.
  explicit DefinitionFile(const std::string& text) {
    char name[] = "/tmp/nrw-definition-XXXXXX";
    const int fd = mkstemp(name);
    // A throw from the constructor means the destructor does not run, which fits: on this path
    // there is no file to remove.
    if (fd < 0)
      throw std::runtime_error("cannot create a temporary file");
    // The descriptor has done its work once the name is reserved; the text is written through a
    // stream that opens the file again by path.
    close(fd);
    path_ = name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes it,
    // so the whole text is on disk before a test calls Load.
    std::ofstream(path_) << text;
  }
  // The result of remove is ignored, so a file that is already gone does no harm here.
  ~DefinitionFile() { std::remove(path_.c_str()); }
  // A copy would hold the same path, and the first of the two to be destroyed would delete the
  // file under the other. Deleting the copy operations also keeps the compiler from generating
  // moves.
  DefinitionFile(const DefinitionFile&) = delete;
  DefinitionFile& operator=(const DefinitionFile&) = delete;
  // The reference is valid as long as the object lives; the tests keep the file in a named local
  // while they load it and compare messages.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Turns a failed load into its message so that tests can compare text. Exceptions that do not
// derive from Exception pass through and fail the test. The day is fixed at 15 January 2026, so a
// default with {year-1} resolves to 2025 whenever the tests run.
std::string LoadError(const std::string& path) {
  try {
    ReportDefinition::Load(path, EncodeDate(2026, 1, 15));
  } catch (const Exception& error) {
    return error.what();
  }
  // Contains none of the texts the callers look for, so a load that unexpectedly succeeds fails
  // their checks and shows up plainly in the output.
  return "(no error)";
}

// Builds the expected parameters in the order of the definition and compares them by index, so a
// moved parameter fails as surely as a changed one. The list is 8 fixed entries, 16 band limits
// and 3 closing entries, 27 in total.
TEST(BundledDefinition, DeclaresEveryParameterWithEditorCaptionAndDefault) {
  const ReportDefinition definition = nrwtest::BundledDefinition();
  EXPECT_EQ(definition.name, "kvrIndicadores");
  EXPECT_EQ(definition.title, "Indicadores Econômicos e Sociais");
  EXPECT_GT(definition.pageHeight, 10);

  // Holds bare pointers, so the strings behind them must outlive the comparison: literals do, and
  // the generated names need storage of their own.
  struct Expected {
    const char* name;
    EditorKind editor;
    const char* caption;
    const char* defaultValue;
  };
  // The period defaults to January to December of the year before FixtureToday().
  std::vector<Expected> expected{
      {"pQuebra", EditorKind::Choice, "Quebra", "1"},
      {"pQuebraPag", EditorKind::Choice, "Quebra de Página", "1"},
      {"pDataInicial", EditorKind::Date, "Competência Inicial", "2025-01-01"},
      {"pDataFinal", EditorKind::Date, "Competência Final", "2025-12-01"},
      {"pCodigoEmpresa", EditorKind::Interval, "Empresas", ""},
      {"pCodigoEstab", EditorKind::Interval, "Filiais", ""},
      {"pClassifOrgan", EditorKind::Interval, "Organogramas", ""},
      {"pDataEmissao", EditorKind::Date, "Data de Emissão", "2026-01-15"},
  };
  // Lower and upper limits alternate. The age bands are 0-17, 18-25, 26-40 and 41-99; the salary
  // bands 0-1, 1-3, 3-10 and 10-99 share their limits with their neighbours.
  const char* ages[] = {"0", "17", "18", "25", "26", "40", "41", "99"};
  const char* salaries[] = {"0", "1", "1", "3", "3", "10", "10", "99"};
  std::vector<std::string> names, captions;  // storage for the band rows
  for (int kind = 0; kind < 2; ++kind) {
    // Two parameters make one band, and integer division gives its number: i = 3 and i = 4 both
    // give 2, the odd one being the lower limit. So pFaixaId3 is "Faixa Etária 2 - de" and
    // pFaixaId4 is "Faixa Etária 2 - até".
    for (int i = 1; i <= 8; ++i) {
      names.push_back((kind == 0 ? "pFaixaId" : "pFaixaSal") + std::to_string(i));
      captions.push_back(std::string(kind == 0 ? "Faixa Etária " : "Faixa Salarial ") +
                         std::to_string((i + 1) / 2) + (i % 2 == 1 ? " - de" : " - até"));
    }
  }
  // The c_str() pointers are taken after both vectors are complete, because a push_back that
  // reallocates could leave earlier pointers dangling. Indices 0 to 7 are the age limits and 8 to
  // 15 the salary limits: index 10 is pFaixaSal3 with salaries[2], "1".
  for (size_t i = 0; i < names.size(); ++i)
    expected.push_back({names[i].c_str(), EditorKind::Integer, captions[i].c_str(),
                        i < 8 ? ages[i] : salaries[i - 8]});
  expected.push_back({"pCriterio", EditorKind::Choice, "Critério", "1"});
  expected.push_back(
      {"pSituacoesAuxilio", EditorKind::Text, "Situações de Auxílio Doença/Acidente", "01;03"});
  expected.push_back({"pSubtotais", EditorKind::Choice, "Subtotais", "1"});

  // Stops the test on a different count, since the loop below indexes both vectors with the same
  // i.
  ASSERT_EQ(definition.parameters.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const ParamDef& parameter = definition.parameters[i];
    EXPECT_EQ(parameter.name, expected[i].name);
    EXPECT_EQ(parameter.editor, expected[i].editor) << parameter.name;
    EXPECT_EQ(parameter.caption, expected[i].caption) << parameter.name;
    EXPECT_EQ(parameter.defaultValue, expected[i].defaultValue) << parameter.name;
  }
  // The two-way choices: their values and texts.
  const struct {
    const char* name;
    std::vector<ChoiceDef> choices;
  } twoWay[] = {
      {"pCriterio", {{"1", "Corrigido"}, {"2", "Original"}}},
      {"pSubtotais", {{"1", "Sim"}, {"2", "Não"}}},
  };
  // The assertions on the pointer and on the count leave the whole test at the first failure,
  // which keeps the lines after them from dereferencing null or reading past the choices.
  for (const auto& item : twoWay) {
    const ParamDef* parameter = definition.FindParameter(item.name);
    ASSERT_NE(parameter, nullptr) << item.name;
    ASSERT_EQ(parameter->choices.size(), item.choices.size()) << item.name;
    for (size_t i = 0; i < item.choices.size(); ++i) {
      EXPECT_EQ(parameter->choices[i].value, item.choices[i].value) << item.name;
      EXPECT_EQ(parameter->choices[i].text, item.choices[i].text) << item.name;
    }
  }
  // Both parameters offer the same three levels in the same order, so one set of checks serves
  // them.
  for (const char* name : {"pQuebra", "pQuebraPag"}) {
    const ParamDef* parameter = definition.FindParameter(name);
    ASSERT_NE(parameter, nullptr);
    ASSERT_EQ(parameter->choices.size(), 3u);
    EXPECT_EQ(parameter->choices[0].value, "1");
    EXPECT_EQ(parameter->choices[0].text, "Empresa");
    EXPECT_EQ(parameter->choices[1].value, "2");
    EXPECT_EQ(parameter->choices[1].text, "Filial");
    EXPECT_EQ(parameter->choices[2].value, "3");
    EXPECT_EQ(parameter->choices[2].text, "Organograma");
  }
  // Values the run writes are no form items.
  EXPECT_EQ(definition.FindParameter("pEmpresaCabecalho"), nullptr);
  EXPECT_EQ(definition.FindParameter("pControleCustoEmpresa"), nullptr);
  // The lookup ignores case. Comparing addresses also shows that it returns a pointer into the
  // definition's own list, not to a copy; index 8 is the first band limit, right after the eight
  // fixed parameters.
  EXPECT_EQ(definition.FindParameter("PFAIXAID1"), &definition.parameters[8]);
}

TEST(BundledDefinition, LaysOutTheSectionsThePluginPrints) {
  const ReportDefinition definition = nrwtest::BundledDefinition();
  // Gives the field names of a section in layout order, so the comparisons below cover both the
  // names and their sequence.
  const auto namesOf = [&](int number) {
    std::vector<std::string> names;
    const SectionLayout* section = definition.FindSection(number);
    // ASSERT_NE cannot be used in a lambda that returns a value, hence EXPECT_NE followed by a
    // plain null check. A missing section gives an empty list, which then fails the caller's
    // comparison too.
    EXPECT_NE(section, nullptr) << number;
    if (section != nullptr) {
      for (const FieldLayout& field : section->fields)
        names.push_back(field.name);
    }
    return names;
  };
  // The title, twelve months and the period column.
  const auto run = [](char letter, const char* period) {
    std::vector<std::string> names;
    // Adding a char to a std::string concatenates, so 'R' and 1 give "R1". The loop makes 13 names
    // and the period column follows, so run('C', "C15") goes from C13 straight to C15.
    for (int k = 1; k <= 13; ++k)
      names.push_back(letter + std::to_string(k));
    names.emplace_back(period);
    return names;
  };
  EXPECT_EQ(namesOf(1), (std::vector<std::string>{"pEmpresaCabecalho", "pDataEmissao", "#page"}));
  EXPECT_EQ(namesOf(8), run('R', "R14"));
  EXPECT_EQ(namesOf(9), (std::vector<std::string>{"#rule"}));
  EXPECT_EQ(namesOf(10), (std::vector<std::string>{"C14"}));
  EXPECT_EQ(namesOf(11), run('C', "C15"));
  // The period column's second heading line; the rule as wide as its lines.
  EXPECT_EQ(namesOf(12), run('R', "R14"));
  EXPECT_EQ(namesOf(13), (std::vector<std::string>{"#rule"}));
  // What each section is to the renderers, and the groups and captions they print.
  EXPECT_EQ(definition.FindSection(1)->role, SectionRole::PageHeading);
  EXPECT_EQ(definition.PageHeadingSection(), 1);
  EXPECT_EQ(definition.FindSection(8)->role, SectionRole::ColumnHeading);
  EXPECT_EQ(definition.FindSection(9)->role, SectionRole::Rule);
  using Roles = std::vector<std::pair<std::string, SectionRole>>;
  // Roles are an ordered list of pairs, so the comparison fixes their sequence as well; here it
  // ascends by key. One section can serve several kinds of line, the key telling them apart.
  EXPECT_EQ(definition.FindSection(10)->roles,
            (Roles{{"grupo", SectionRole::GroupOpening}, {"total", SectionRole::GroupClosing}}));
  EXPECT_EQ(definition.FindSection(11)->roles,
            (Roles{{"detalhe", SectionRole::Breakdown},
                   {"indicador", SectionRole::Detail},
                   {"subtotal", SectionRole::Subtotal},
                   {"subtotalDetalhe", SectionRole::SubtotalBreakdown}}));
  // A section may have fields and still no role: this one was checked above to hold the second
  // heading line.
  EXPECT_EQ(definition.FindSection(12)->role, SectionRole::None);
  EXPECT_EQ(definition.FindSection(13)->role, SectionRole::Rule);
  // Guards the indexing below, which goes up to groups[2].
  ASSERT_EQ(definition.groups.size(), 3u);
  EXPECT_EQ(definition.groups[0].codeValue, "nrwEmpresa");
  EXPECT_EQ(definition.groups[2].nameCaption, "Descrição do Organograma");
  EXPECT_EQ(definition.captions.author, "kvrIndicadores");
  EXPECT_EQ(definition.captions.filters.size(), 3u);
  EXPECT_EQ(definition.captions.periodColumn.value, "C15");
  EXPECT_EQ(definition.captions.periodColumn.heading, "Total");
  EXPECT_EQ(definition.captions.periodColumn.subheading, "Período");
  EXPECT_EQ(definition.captions.subtotalColumn, "Subtotal");
  EXPECT_EQ(definition.captions.totalsSheet, "Totais");
  // Every line of the period column fits under its rule.
  const auto widthOf = [&](int number) {
    // Each field counts its width plus one separating space, and starting at -1 takes back the
    // space after the last. Widths 5 and 3 give -1 + 6 + 4 = 9, and a lone field, such as a rule,
    // gives exactly its own width.
    int width = -1;
    for (const FieldLayout& field : definition.FindSection(number)->fields)
      width += field.width + 1;
    return width;
  };
  EXPECT_EQ(widthOf(11), widthOf(13));
  EXPECT_EQ(widthOf(8), widthOf(13));
  EXPECT_EQ(widthOf(12), widthOf(13));
  // Month columns hold "1.234.567,89".
  for (int number : {8, 11}) {
    const auto& fields = definition.FindSection(number)->fields;
    // Starts at 1 because field 0 is the title, which has no minimum here. The period column is
    // included, so it must be as wide as a month: the sample amount takes 12 characters.
    for (size_t k = 1; k < fields.size(); ++k) {
      EXPECT_GE(fields[k].width, 12);
      EXPECT_EQ(fields[k].align, Align::Right);
    }
  }
}

// The day is an argument of Load, so the cases need no control over the system clock.
TEST(DefinitionLoading, ResolvesDateDefaultsAgainstTheGivenDay) {
  struct Case {
    const char* written;
    TDateTime today;
    const char* resolved;
  };
  // The cases cover a leap day, a time of day that is dropped, and {year-1} on the first and last
  // day of 2024, both giving 2023. {year+2} from 2026 gives 2028, a leap year, so 29 February is
  // valid. A literal date and an empty default stay as they are.
  const Case cases[] = {
      {"{today}", EncodeDate(2024, 2, 29), "2024-02-29"},
      {"{today}", EncodeDateTime(2024, 3, 1, 13, 30, 0, 0), "2024-03-01"},
      {"{year-1}-01-01", EncodeDate(2024, 1, 1), "2023-01-01"},
      {"{year-1}-12-01", EncodeDate(2024, 12, 31), "2023-12-01"},
      {"{year}-06-30", EncodeDate(2030, 5, 1), "2030-06-30"},
      {"{year+2}-02-29", EncodeDate(2026, 1, 15), "2028-02-29"},
      {"2020-05-17", EncodeDate(2026, 1, 15), "2020-05-17"},
      {"", EncodeDate(2026, 1, 15), ""},
  };
  for (const Case& c : cases) {
    // The raw strings break off inside the quotes of "default", and the case's text fills the gap.
    // It is not escaped, so a case must hold no quote or backslash.
    const DefinitionFile file(
        std::string(R"({"parameters": [{"name": "pData", "editor": "date", "default": ")") +
        c.written + R"("}]})");
    const ReportDefinition definition = ReportDefinition::Load(file.Path(), c.today);
    ASSERT_EQ(definition.parameters.size(), 1u);
    EXPECT_EQ(definition.parameters[0].defaultValue, c.resolved) << c.written;
  }
}

// Placeholders belong to the date editor: "{today}" in a text parameter stays literal. A numeric
// JSON default is stored as text, 12 becoming "12".
TEST(DefinitionLoading, TakesDefaultsOfOtherEditorsAsWritten) {
  const DefinitionFile file(R"({
    "name": "outro", "pageHeight": 40,
    "parameters": [
      {"name": "pTexto", "default": "{today}"},
      {"name": "pNumero", "editor": "integer", "default": 12},
      {"name": "pFiltro", "editor": "interval", "default": "1-3;7"}
    ],
    "sections": [{"number": 2, "fields": [{"name": "C1", "width": 5, "align": "center",
                                           "label": "> "}]}]})");
  // No parameter here has the date editor, so the day passed in does not affect the result.
  const ReportDefinition definition = ReportDefinition::Load(file.Path(), 0.0);
  EXPECT_EQ(definition.name, "outro");
  EXPECT_EQ(definition.pageHeight, 40);
  ASSERT_EQ(definition.parameters.size(), 3u);
  // pTexto names no editor, and Text is what it gets.
  EXPECT_EQ(definition.parameters[0].editor, EditorKind::Text);
  EXPECT_EQ(definition.parameters[0].defaultValue, "{today}");
  EXPECT_EQ(definition.parameters[1].defaultValue, "12");
  EXPECT_EQ(definition.parameters[2].defaultValue, "1-3;7");
  const SectionLayout* section = definition.FindSection(2);
  ASSERT_NE(section, nullptr);
  // The section gives no height, so this is the default of one line.
  EXPECT_EQ(section->height, 1);
  ASSERT_EQ(section->fields.size(), 1u);
  EXPECT_EQ(section->fields[0].align, Align::Center);
  // The trailing space is part of the label and must survive loading.
  EXPECT_EQ(section->fields[0].label, "> ");
  EXPECT_EQ(definition.FindSection(3), nullptr);
}

TEST(DefinitionLoading, ReadsRolesGroupsAndCaptions) {
  const DefinitionFile file(R"({
    "sections": [
      {"number": 3, "role": "pageHeading"},
      {"number": 4, "roles": {"a": "detail", "b": "subtotal"}},
      {"number": 5}
    ],
    "groups": [{"code": "xCode", "name": "xName", "codeCaption": "Code", "nameCaption": "Name"},
               {"code": "yCode"}],
    "captions": {"author": "Me", "period": "{first}-{last}", "emission": "On ",
                 "filters": [{"value": "xFilter", "label": "Only "}],
                 "columns": {"type": "T", "title": "L", "month": "M", "value": "V"}}
  })");
  const ReportDefinition definition = ReportDefinition::Load(file.Path(), 0.0);
  EXPECT_EQ(definition.PageHeadingSection(), 3);
  // A section declares either "role" or "roles"; with the latter its single role stays None, so
  // code that reads role alone sees nothing for this section.
  EXPECT_EQ(definition.FindSection(4)->role, SectionRole::None);
  EXPECT_EQ(definition.FindSection(4)->roles,
            (std::vector<std::pair<std::string, SectionRole>>{{"a", SectionRole::Detail},
                                                              {"b", SectionRole::Subtotal}}));
  EXPECT_EQ(definition.FindSection(5)->role, SectionRole::None);
  ASSERT_EQ(definition.groups.size(), 2u);
  EXPECT_EQ(definition.groups[0].nameCaption, "Name");
  EXPECT_EQ(definition.groups[1].codeValue, "yCode");
  // A group needs its code but not its name, which is left empty when absent.
  EXPECT_EQ(definition.groups[1].nameValue, "");
  EXPECT_EQ(definition.captions.period, "{first}-{last}");
  EXPECT_EQ(definition.captions.emission, "On ");
  ASSERT_EQ(definition.captions.filters.size(), 1u);
  EXPECT_EQ(definition.captions.filters[0].label, "Only ");
  EXPECT_EQ(definition.captions.valueColumn, "V");

  // Without a declared page heading, the host's is section 1.
  const DefinitionFile plain(R"({"sections": [{"number": 2}]})");
  // The result is a section number, not a promise that the section exists: this definition
  // declares just section 2 and still gets 1.
  EXPECT_EQ(ReportDefinition::Load(plain.Path(), 0.0).PageHeadingSection(), 1);
}

// An empty object is a valid definition, so its keys are optional. The temporary file has no
// extension, which makes its stem the whole text after the last slash.
TEST(DefinitionLoading, NameDefaultsToTheFileStem) {
  const DefinitionFile file("{}");
  const ReportDefinition definition = ReportDefinition::Load(file.Path(), 0.0);
  EXPECT_EQ(definition.name, file.Path().substr(file.Path().rfind('/') + 1));
  EXPECT_EQ(definition.pageHeight, 60);
}

// The expected fragments are Portuguese, so the language is set before the first file is loaded.
TEST(DefinitionLoading, AMalformedFileIsReportedWithItsNameAndTheProblem) {
  const nrwtest::MessageLanguage portuguese("pt-BR");
  struct Case {
    const char* text;
    const char* problem;
  };
  // Some cases turn on a detail. "p" and "P" collide because names ignore case. {year-1}-02-29
  // becomes 2025-02-29, a day that does not exist. An empty "code" counts as missing, and so does
  // an empty "roles" object as a valid one. "rule" is accepted as a section's single role but not
  // inside "roles". Seven groups exceed the limit of six. Misspelt keys are rejected at every
  // level tried, so a typing error cannot silently leave a default in place.
  const Case cases[] = {
      {R"({"parameters": [)", "JSON inválido"},
      {R"({"title": 4e4444})", "JSON inválido"},  // a number beyond a double
      {R"([1, 2])", "objeto JSON"},
      {R"({"pageHeight": 0})", "\"pageHeight\" fora do intervalo"},
      {R"({"pageHeight": "60"})", "\"pageHeight\" deve ser um número inteiro"},
      {R"({"titel": "x"})", "chave desconhecida \"titel\""},
      {R"({"parameters": {"name": "p"}})", "\"parameters\" deve ser uma lista"},
      {R"({"parameters": [{"caption": "x"}]})", "falta \"name\""},
      {R"({"parameters": [{"name": "p", "editor": "slider"}]})", "editor desconhecido \"slider\""},
      {R"({"parameters": [{"name": "p", "defualt": "1"}]})", "chave desconhecida \"defualt\""},
      {R"({"parameters": [{"name": "p"}, {"name": "P"}]})", "nome repetido"},
      {R"({"parameters": [{"name": "p", "editor": "date", "default": "15/01/2026"}]})",
       "data padrão inválida \"15/01/2026\""},
      {R"({"parameters": [{"name": "p", "editor": "date", "default": "{year-1}-02-29"}]})",
       "data padrão inválida"},
      {R"({"parameters": [{"name": "p", "editor": "date", "default": "{yesterday}"}]})",
       "data padrão inválida"},
      {R"({"parameters": [{"name": "p", "editor": "integer", "default": "dez"}]})",
       "não é um número inteiro"},
      {R"({"parameters": [{"name": "p", "editor": "choice"}]})", "precisa de \"choices\""},
      {R"({"parameters": [{"name": "p", "editor": "choice", "default": "4",
           "choices": [{"value": "1", "text": "Empresa"}]}]})",
       "não está entre as opções: \"4\""},
      {R"({"sections": [{"number": 1, "height": 0}]})", "\"height\" fora do intervalo"},
      {R"({"sections": [{"number": 1}, {"number": 1}]})", "número repetido"},
      {R"({"sections": [{"number": 1, "fields": [{"name": "C1", "align": "middle"}]}]})",
       "alinhamento desconhecido \"middle\""},
      {R"({"sections": [{"number": 1, "role": "heading"}]})", "papel desconhecido \"heading\""},
      {R"({"sections": [{"number": 1, "role": 3}]})", "um papel deve ser um texto"},
      {R"({"sections": [{"number": 1, "role": "detail", "roles": {"a": "detail"}}]})",
       "\"role\" ou \"roles\""},
      {R"({"sections": [{"number": 1, "roles": {"a": "rule"}}]})", "não \"rule\""},
      {R"({"sections": [{"number": 1, "roles": {}}]})", "\"roles\" deve ser um objeto"},
      {R"({"sections": [{"number": 1, "roles": ["detail"]}]})", "\"roles\" deve ser um objeto"},
      {R"({"sections": [{"number": 1, "role": "pageHeading"}, {"number": 2, "role": "pageHeading"}]})",
       "só uma seção"},
      {R"({"sections": [{"number": 1, "role": "detail"}]})", "precisam dos \"groups\""},
      {R"({"groups": [{"name": "x"}]})", "falta \"code\""},
      {R"({"groups": [{"code": ""}]})", "falta \"code\""},
      {R"({"groups": [{"code": "x", "caption": "X"}]})", "chave desconhecida \"caption\""},
      {R"({"groups": [{"code": "a"}, {"code": "b"}, {"code": "c"}, {"code": "d"}, {"code": "e"},
                      {"code": "f"}, {"code": "g"}]})",
       "no máximo 6 \"groups\""},
      {R"({"captions": {"autor": "x"}})", "chave desconhecida \"autor\""},
      {R"({"captions": {"columns": {"tipo": "x"}}})", "chave desconhecida \"tipo\""},
      {R"({"captions": {"columns": ["x"]}})", "\"columns\" deve ser um objeto"},
      {R"({"captions": {"filters": ["x"]}})", "cada filtro deve ser um objeto"},
      {R"({"captions": {"filters": [{"label": "x"}]}})", "falta \"value\""},
      {R"({"captions": {"periodColumn": {"heading": "Total"}}})", "falta \"value\""},
      {R"({"captions": {"periodColumn": {"value": "C15", "caption": "x"}}})",
       "chave desconhecida \"caption\""},
      {R"({"captions": {"periodColumn": "C15"}})", "\"periodColumn\" deve ser um objeto"},
      {R"({"captions": {"totalsSheet": 3}})", "\"totalsSheet\" deve ser um texto"},
      {R"({"captions": {"columns": {"subtotals": "x"}}})", "chave desconhecida \"subtotals\""},
  };
  for (const Case& c : cases) {
    const DefinitionFile file(c.text);
    const std::string message = LoadError(file.Path());
    // The file name must be in the message, since the problem alone would not tell which
    // definition to correct. Both checks search for fragments, leaving the rest of the wording
    // free.
    EXPECT_NE(message.find("Definição de relatório " + file.Path() + ": "), std::string::npos)
        << message;
    EXPECT_NE(message.find(c.problem), std::string::npos) << c.text << "\n -> " << message;
  }
}

// The folder does not exist either, so the open fails without any file being set up. Here the
// whole message is compared, not a fragment.
TEST(DefinitionLoading, AMissingFileIsReportedWithItsName) {
  const nrwtest::MessageLanguage portuguese("pt-BR");
  const std::string path = "/tmp/nrw-no-such-dir/none.json";
  EXPECT_EQ(LoadError(path),
            "Definição de relatório " + path + ": não foi possível abrir o arquivo");
}

}  // namespace
}  // namespace nrw
