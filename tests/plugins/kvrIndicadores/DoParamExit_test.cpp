// Validation on leaving a form item: band limits and order (age and salary, checked on
// leaving the last item of the group), the period (checked on leaving the final date) and
// the situation kinds of the sick leaves (checked on leaving their item).
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "frame/kvrIndicadores.h"
#include "nrw/Report.h"
#include "support/ReportFixture.h"

namespace {

using Limits = std::array<int, 8>;

// Drives DoParamExit over a real report and its form and checks which error, if any, each set of
// typed values raises. A test types text into the editors, then leaves an item. The plug-in object
// reads the values through the report it was built on, so the form has to exist before that object
// does. The tests tell errors bound to a parameter item from plain ones, and some also check where
// the focus ends. Within a test the typed values stay until they are typed over, which the table
// loops have to allow for.
class DoParamExitTest : public ::testing::Test {
 protected:
  void SetUp() override { Build(nrwtest::BundledDefinition()); }

  void Build(nrw::ReportDefinition definition) {
    // The plug-in object was constructed on *report_, so it has to go before the assignment below
    // destroys that report.
    dll_.reset();
    report_ = std::make_unique<nrw::TnrwReport>(std::move(definition));
    Params().BuildForm();
    dll_ = std::make_unique<TkvrIndicadores>(*report_);
  }

  nrw::TnpqPowerParam& Params() { return report_->GetParams(); }

  // Types `text` into the editor of `name`, when the form has it.
  void Type(const std::string& name, const std::string& text) {
    // A name without an editor is skipped silently. The test with removed parameters relies on
    // this, because TypeBands still types all eight limits there.
    if (nrw::TnFraControle* frame = Params().EdFindFieldControl(name))
      frame->SetText(text);
  }
  void TypeBands(const std::string& prefix, const Limits& limits) {
    // Item numbers start at 1 and array indexes at 0, so limits[2] goes to item 3. Band n is made
    // of items 2n-1 and 2n: band 2 is items 3 and 4.
    for (int i = 0; i < 8; ++i)
      Type(prefix + std::to_string(i + 1), std::to_string(limits[i]));
  }

  void Leave(const std::string& name) {
    nrw::TnpqParamItem* item = Params().Param(name);
    // This ends only Leave, not the calling test, which goes on with the failure recorded.
    ASSERT_NE(item, nullptr) << name;
    // Focus is set before the exit check runs, so a different focused item afterwards must come
    // from DoParamExit itself.
    Params().SetFocusedItem(item);
    dll_->DoParamExit(&Params().Form(), item);
  }

  // Declared before dll_ so that it is destroyed after it, as the plug-in object refers to this
  // report.
  std::unique_ptr<nrw::TnrwReport> report_;
  std::unique_ptr<TkvrIndicadores> dll_;
};

// What leaving the item led to, used both for the expected result and for the one recorded from
// the catch blocks.
struct Outcome {
  std::string message;  // empty: accepted
  std::string boundTo;  // EnParam item; empty: a plain error
};

struct BandCase {
  const char* what;
  const char* prefix;  // "pFaixaId" or "pFaixaSal"
  Limits limits;
  const char* leaving;
  Outcome expected;
};

// These texts carry no item number, so they are the same whichever pair of neighbours overlaps.
const char* const kAgeNeighbours =
    "As Faixas Etárias iniciais não podem ser inferiores que as finais anteriores!";
const char* const kSalaryNeighbours =
    "As Faixas Salariais iniciais não podem ser inferiores que as finais anteriores!";

// Two orders are checked: within a band (item 3 against item 4) and between neighbours (item 2
// against item 3). In {0, 17, 10, 5, ...} both are broken, since 10 > 5 and 10 < 17, and the
// reversed band is the one expected. Equal values break neither order, as 18, 18 and 17, 18, 25,
// 25 show.
const BandCase kBandCases[] = {
    {"reversed band 2 is not checked on leaving its own item",
     "pFaixaId",
     {0, 17, 30, 20, 41, 50, 51, 99},
     "pFaixaId3",
     {}},
    {"reversed band 2 is reported with its item numbers",
     "pFaixaId",
     {0, 17, 30, 20, 41, 50, 51, 99},
     "pFaixaId8",
     {"A Faixa Etária 3 não pode ser superior a Faixa 4!", "pFaixaId3"}},
    {"touching neighbours pass", "pFaixaId", {0, 17, 18, 25, 25, 40, 41, 99}, "pFaixaId8", {}},
    {"equal limits of one band pass", "pFaixaId", {0, 17, 18, 18, 19, 40, 41, 99}, "pFaixaId8", {}},
    {"overlapping neighbours give the plain error",
     "pFaixaId",
     {0, 17, 16, 25, 26, 40, 41, 99},
     "pFaixaId8",
     {kAgeNeighbours, ""}},
    {"the last neighbours are compared too",
     "pFaixaId",
     {0, 17, 18, 25, 26, 60, 41, 99},
     "pFaixaId8",
     {kAgeNeighbours, ""}},
    {"the first reversed band is reported",
     "pFaixaId",
     {17, 0, 18, 25, 40, 26, 41, 99},
     "pFaixaId8",
     {"A Faixa Etária 1 não pode ser superior a Faixa 2!", "pFaixaId1"}},
    {"reversed bands are reported before overlapping neighbours",
     "pFaixaId",
     {0, 17, 10, 5, 26, 40, 41, 99},
     "pFaixaId8",
     {"A Faixa Etária 3 não pode ser superior a Faixa 4!", "pFaixaId3"}},
    {"leaving the salary group does not check the ages",
     "pFaixaId",
     {0, 17, 30, 20, 41, 50, 51, 99},
     "pFaixaSal8",
     {}},
    {"salary band 3 reversed",
     "pFaixaSal",
     {0, 1, 2, 3, 10, 5, 11, 99},
     "pFaixaSal8",
     {"A Faixa Salarial 5 não pode ser superior a Faixa 6!", "pFaixaSal5"}},
    {"salary band 4 reversed",
     "pFaixaSal",
     {0, 1, 2, 3, 4, 5, 99, 11},
     "pFaixaSal8",
     {"A Faixa Salarial 7 não pode ser superior a Faixa 8!", "pFaixaSal7"}},
    {"overlapping salary neighbours give the plain error",
     "pFaixaSal",
     {0, 3, 2, 5, 6, 8, 9, 99},
     "pFaixaSal8",
     {kSalaryNeighbours, ""}},
    {"salary bands are not checked on leaving another item",
     "pFaixaSal",
     {0, 1, 2, 3, 10, 5, 11, 99},
     "pFaixaSal7",
     {}},
    {"a negative age limit is refused before the order is checked",
     "pFaixaId",
     {0, 17, 18, 25, 26, 40, -41, 99},
     "pFaixaId8",
     {"A Faixa Etária 7 não pode ser negativa!", "pFaixaId7"}},
    {"a negative salary limit is refused",
     "pFaixaSal",
     {-1, 1, 2, 3, 4, 5, 6, 99},
     "pFaixaSal8",
     {"A Faixa Salarial 1 não pode ser negativa!", "pFaixaSal1"}},
    {"leaving the age group does not check the salaries",
     "pFaixaSal",
     {0, 1, 2, 3, 10, 5, 11, 99},
     "pFaixaId8",
     {}},
};

TEST_F(DoParamExitTest, BandOrder) {
  for (const BandCase& c : kBandCases) {
    SCOPED_TRACE(c.what);
    // The other kind of band stays in order, so only the typed bands can fail.
    TypeBands("pFaixaId", {0, 17, 18, 25, 26, 40, 41, 99});
    TypeBands("pFaixaSal", {0, 1, 2, 3, 4, 5, 6, 99});
    // Has to follow the two valid sets, since it overwrites one of them. Without those, limits
    // typed by the previous case would still be in the form.
    TypeBands(c.prefix, c.limits);
    std::optional<Outcome> raised;
    try {
      Leave(c.leaving);
    } catch (const nrw::EnParam& error) {
      // An EnParam without an item is recorded as "(none)", so it cannot pass for the plain error,
      // whose boundTo is empty.
      raised = Outcome{error.Message(), error.Item() ? error.Item()->Name() : "(none)"};
    } catch (const nrw::Exception& error) {
      raised = Outcome{error.Message(), ""};
    }
    if (c.expected.message.empty()) {
      // The message is read only when the expectation fails, which is when raised holds a value.
      EXPECT_FALSE(raised) << raised->message;
      continue;
    }
    // Guards the two dereferences below. It ends the whole test, so later cases do not run once an
    // expected error is missing.
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->message, c.expected.message);
    EXPECT_EQ(raised->boundTo, c.expected.boundTo);
  }
}

// The focus goes to the upper limit of the lower band in the overlapping pair. In the first case
// item 3 is 2 and item 2 is 3, so item 2 gets the focus; in the second, item 5 is 5 and item 4 is
// 6, so item 4 does.
TEST_F(DoParamExitTest, SalaryNeighbourErrorLeadsToTheEarlierUpperLimit) {
  const struct {
    Limits limits;
    const char* focused;
  } cases[] = {
      {{0, 3, 2, 5, 6, 8, 9, 99}, "pFaixaSal2"},
      {{0, 1, 2, 6, 5, 8, 9, 99}, "pFaixaSal4"},
      {{0, 1, 2, 3, 4, 10, 9, 99}, "pFaixaSal6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.focused);
    TypeBands("pFaixaSal", c.limits);
    EXPECT_THROW(Leave("pFaixaSal8"), nrw::Exception);
    ASSERT_NE(Params().FocusedItem(), nullptr);
    EXPECT_EQ(Params().FocusedItem()->Name(), c.focused);
  }
}

// Unlike the salary check, the same kind of overlap among the ages (item 3 is 16, item 2 is 17)
// keeps the focus on the item being left.
TEST_F(DoParamExitTest, AgeNeighbourErrorLeavesTheFocus) {
  TypeBands("pFaixaId", {0, 17, 16, 25, 26, 40, 41, 99});
  EXPECT_THROW(Leave("pFaixaId8"), nrw::Exception);
  EXPECT_EQ(Params().FocusedItem(), Params().Param("pFaixaId8"));
}

// The period holds the calendar months from the initial date's to the final date's: at most
// twelve, and the final date not before the initial one.
TEST_F(DoParamExitTest, PeriodOfMoreThanTwelveMonthsOrReversedIsRefused) {
  const std::string longo =
      "As Competências Inicial e Final devem estar compreendidas entre 12 meses!";
  const std::string invertido = "A Competência Final não pode ser anterior à Competência Inicial!";
  // Months are counted with both ends included and without regard to the day: 31/01/2025 to
  // 01/01/2026 touches thirteen. The reversed check does look at the day, so 15/03 to 10/03 is
  // refused although it lies within one month.
  const struct {
    const char* initial;
    const char* final;
    const char* leaving;
    std::string refusal;  // empty: accepted
  } cases[] = {
      {"01/01/2025", "31/12/2025", "pDataFinal", ""},     // January to December
      {"01/01/2025", "01/01/2026", "pDataFinal", longo},  // thirteen months
      {"31/01/2025", "01/01/2026", "pDataFinal", longo},  // eleven months apart, thirteen held
      {"01/03/2024", "28/02/2025", "pDataFinal", ""},
      {"01/03/2024", "01/03/2026", "pDataFinal", longo},
      {"15/03/2025", "15/03/2025", "pDataFinal", ""},  // one month
      {"01/03/2025", "01/02/2025", "pDataFinal", invertido},
      {"15/03/2025", "10/03/2025", "pDataFinal", invertido},
      {"01/01/2025", "01/01/2026", "pDataInicial", ""},  // checked on the final date only
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.initial) + " - " + c.final);
    Type("pDataInicial", c.initial);
    Type("pDataFinal", c.final);
    if (c.refusal.empty()) {
      EXPECT_NO_THROW(Leave(c.leaving));
      continue;
    }
    try {
      Leave(c.leaving);
      ADD_FAILURE() << "accepted";
    } catch (const nrw::EnParam& error) {
      EXPECT_EQ(error.Message(), c.refusal);
      // Both refusals are bound to the final date, whichever of the two dates is out of place.
      EXPECT_EQ(error.Item(), Params().Param("pDataFinal"));
    }
  }
}

// Two-character codes separated by ';', blanks around each allowed; a refusal is bound to the
// item, so it shows next to it, and names what is wrong.
TEST_F(DoParamExitTest, SickLeaveSituationsAreTwoCharacterCodesSeparatedBySemicolons) {
  const std::string formato =
      "Informe códigos de situação de dois caracteres separados por \";\" (por exemplo 01;03): ";
  // Blanks are dropped around a code but not inside it, so "0 1" counts as three characters. A
  // comma does not separate, which makes "01,03" one code of five. "'3" has the right length and
  // is still refused for its quote. A trailing ';' leaves an empty code behind it, while a text of
  // blanks alone counts as no code at all.
  const struct {
    const char* text;
    std::string refusal;  // empty: accepted
  } cases[] = {
      {"01;03", ""},
      {"03", ""},
      {" 01 ; 03 ;17", ""},
      {"A1;b2", ""},
      {"", formato + "nenhum código foi informado."},
      {"  ", formato + "nenhum código foi informado."},
      {"01;;03", formato + "há um código vazio."},
      {"01;03;", formato + "há um código vazio."},
      {"1;03", formato + "\"1\" não é um código de dois caracteres."},
      {"01;003", formato + "\"003\" não é um código de dois caracteres."},
      {"01,03", formato + "\"01,03\" não é um código de dois caracteres."},
      {"0 1", formato + "\"0 1\" não é um código de dois caracteres."},
      {"01;'3", formato + "\"'3\" não é um código de dois caracteres."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    Type("pSituacoesAuxilio", c.text);
    if (c.refusal.empty()) {
      EXPECT_NO_THROW(Leave("pSituacoesAuxilio"));
      continue;
    }
    try {
      Leave("pSituacoesAuxilio");
      ADD_FAILURE() << "accepted";
    } catch (const nrw::EnParam& error) {
      EXPECT_EQ(error.Message(), c.refusal);
      EXPECT_EQ(error.Item(), Params().Param("pSituacoesAuxilio"));
    }
  }
  // Leaving another item does not check them.
  Type("pSituacoesAuxilio", "x");
  // "x" is one character long, so only the choice of item being left lets it through.
  EXPECT_NO_THROW(Leave("pDataInicial"));
}

TEST_F(DoParamExitTest, ItemNamesMatchInAnyLetterCase) {
  // All three groups are wrong at once, so the message received shows which check the name
  // selected.
  TypeBands("pFaixaId", {0, 17, 30, 20, 41, 50, 51, 99});
  TypeBands("pFaixaSal", {0, 1, 2, 3, 10, 5, 11, 99});
  Type("pDataInicial", "01/01/2025");
  Type("pDataFinal", "01/01/2026");
  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"PFAIXAID8", "A Faixa Etária 3 não pode ser superior a Faixa 4!"},
      {"pfaixasal8", "A Faixa Salarial 5 não pode ser superior a Faixa 6!"},
      {"PDataFinal", "As Competências Inicial e Final devem estar compreendidas entre 12 meses!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    nrw::ParamDef definition;
    definition.name = c.name;
    // Built by hand and not part of the report's parameters, so DoParamExit can recognise it by
    // its name alone. Leave is not used because it looks the item up in the report.
    nrw::TnpqParamItem item(definition);
    try {
      dll_->DoParamExit(&Params().Form(), &item);
      ADD_FAILURE() << "accepted";
    } catch (const nrw::EnParam& error) {
      EXPECT_EQ(error.Message(), c.message);
    }
  }
}

TEST_F(DoParamExitTest, ItemsMissingFromTheDefinitionSkipTheirComparisons) {
  nrw::ReportDefinition definition = nrwtest::BundledDefinition();
  // Has to happen before Build, which makes the form from the definition it is given.
  std::erase_if(definition.parameters, [](const nrw::ParamDef& p) {
    return p.name == "pFaixaId4" || p.name == "pDataInicial";
  });
  Build(std::move(definition));

  // Item 4 gone: band 2 and its neighbours are not compared, the others still are.
  TypeBands("pFaixaId", {0, 17, 30, 99, 10, 40, 41, 99});
  // Item 3 holds 30 and item 5 holds 10. Passing shows that the check does not close the gap by
  // comparing the items on either side of the missing one.
  EXPECT_NO_THROW(Leave("pFaixaId8"));
  // Now item 5 (50) exceeds item 6 (40), which proves that the checks past the gap still run.
  Type("pFaixaId5", "50");
  try {
    Leave("pFaixaId8");
    ADD_FAILURE() << "accepted";
  } catch (const nrw::EnParam& error) {
    EXPECT_EQ(error.Message(), "A Faixa Etária 5 não pode ser superior a Faixa 6!");
  }
  Type("pDataFinal", "01/01/2030");
  // With no initial date there is nothing to measure the period from, so even a distant final date
  // is accepted.
  EXPECT_NO_THROW(Leave("pDataFinal"));
}

}  // namespace
