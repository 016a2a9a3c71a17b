// Typing -p values into the form's editors (each checked by its editor kind) and leaving
// every item in form order.
#include "app/ParameterEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/UsageError.h"
#include "nrw/BaseDll.h"

namespace nrw::app {
namespace {

// Builds a four-item form, one item for each editor kind used here, and checks how typed text and
// focus changes act on it. The fixture fills the defaults and builds the editors before each test.
// Typing goes through TypeIntoEditor, which either updates both the editor and the item or raises
// a UsageError. LeaveEveryItem then walks the items, calling the form's enter and exit handlers,
// and a handler's exception comes out as a UsageError too. RecordingForm logs those calls and can
// refuse a chosen item.
ParamDef Item(std::string name, std::string caption, EditorKind editor, std::string value,
              std::vector<ChoiceDef> choices = {}) {
  ParamDef definition;
  definition.name = std::move(name);
  definition.caption = std::move(caption);
  definition.editor = editor;
  definition.defaultValue = std::move(value);
  definition.choices = std::move(choices);
  return definition;
}

// The order of the items is the order the focus test expects. The date default is in ISO form
// although the tests run in en-US, and pFiltro has no caption, so that messages must fall back on
// its name.
ReportDefinition SmallDefinition() {
  ReportDefinition definition;
  definition.name = "teste";
  definition.parameters = {
      Item("pData", "Competência", EditorKind::Date, "2024-03-01"),
      Item("pNumero", "Número", EditorKind::Integer, "7"),
      Item("pQuebra", "Quebra", EditorKind::Choice, "1", {{"1", "Empresa"}, {"2", "Filial"}}),
      Item("pFiltro", "", EditorKind::Interval, ""),
  };
  return definition;
}

// A form object that records where the focus went and refuses one item.
class RecordingForm : public TnrwBaseDll {
 public:
  using TnrwBaseDll::TnrwBaseDll;
  void DoParamEnter(void*, TnpqParamItem* item) override {
    events.push_back("enter " + item->Name());
  }
  // The exit is logged before any refusal is thrown, so a refused item's exit is still the last
  // event.
  void DoParamExit(void*, TnpqParamItem* item) override {
    events.push_back("exit " + item->Name());
    if (item->Name() == refuseBound)
      throw EnParam(item, "recusado");
    if (item->Name() == refusePlain)
      throw Exception("recusado sem item");
  }
  std::vector<std::string> events;
  // Compared exactly with the item's name, case included. The first refusal carries the item, the
  // second only a text.
  std::string refuseBound, refusePlain;
};

class ParameterEntryTest : public ::testing::Test {
 protected:
  // The locale comes first because FillDefaults writes dates in its form.
  void SetUp() override {
    locale_ = LocaleSettings::FromTag("en-US");
    FillDefaults(Params(), locale_);
    Params().BuildForm();
  }
  TnpqPowerParam& Params() { return report_.GetParams(); }
  // The control found is used unchecked, so the name must be that of an item on the form.
  std::string Editor(const std::string& name) { return Params().EdFindFieldControl(name)->Text(); }
  void TypeIn(const std::string& name, const std::string& value) {
    TypeIntoEditor(form_, Params(), {name, value}, locale_);
  }
  // Returns the message, or a marker that matches no expected message, so a value wrongly accepted
  // fails the comparison. Exceptions of other types pass through and fail the test.
  std::string Refusal(const std::string& name, const std::string& value) {
    try {
      TypeIn(name, value);
    } catch (const UsageError& error) {
      return error.Message();
    }
    return "(accepted)";
  }

  LocaleSettings locale_;
  // Must stay declared before form_, which is constructed from it.
  TnrwReport report_{SmallDefinition()};
  RecordingForm form_{report_};
};

TEST_F(ParameterEntryTest, DefaultsAreShownWithDatesInTheLocaleForm) {
  EXPECT_EQ(Params().Param("pData")->AsString(), "3/1/2024");
  EXPECT_EQ(Editor("pData"), "3/1/2024");
  EXPECT_EQ(Editor("pNumero"), "7");
  EXPECT_EQ(Editor("pQuebra"), "1");
  EXPECT_EQ(Editor("pFiltro"), "");
}

TEST_F(ParameterEntryTest, AcceptedValuesReachEditorAndItem) {
  // The cases run one after another on the same form, each overwriting the item's last value.
  // Blanks around a number are dropped: " 42 " is stored as "42".
  const struct {
    const char* name;
    const char* typed;
    const char* stored;
  } cases[] = {
      {"pData", "2025-12-31", "12/31/2025"},  // ISO is always understood
      {"pData", "1/5/2025", "1/5/2025"},
      {"pNumero", " 42 ", "42"},
      {"pNumero", "-3", "-3"},
      {"pQuebra", "2", "2"},
      {"pFiltro", "1-3;7", "1-3;7"},
      {"PNUMERO", "5", "5"},  // item names ignore case
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.typed);
    TypeIn(c.name, c.typed);
    EXPECT_EQ(Params().Param(c.name)->AsString(), c.stored);
    EXPECT_EQ(Params().EdFindFieldControl(c.name)->Text(), c.stored);
  }
}

TEST_F(ParameterEntryTest, ValuesOfTheWrongKindAreRefusedNamingTheItem) {
  EXPECT_EQ(Refusal("pNumero", "12a"), "Número (pNumero): '12a' is not a whole number");
  EXPECT_EQ(Refusal("pNumero", ""), "Número (pNumero): '' is not a whole number");
  // In en-US the month comes first, so 31 is read as a month and refused; 2025-02-30 below has the
  // right shape but names no real day.
  EXPECT_EQ(Refusal("pData", "31/12/2025"),
            "Competência (pData): '31/12/2025' is not a date (m/d/yyyy or YYYY-MM-DD)");
  EXPECT_EQ(Refusal("pData", "2025-02-30"),
            "Competência (pData): '2025-02-30' is not a date (m/d/yyyy or YYYY-MM-DD)");
  EXPECT_EQ(Refusal("pQuebra", "3"), "Quebra (pQuebra): '3' is not one of 1 (Empresa), 2 (Filial)");
  EXPECT_EQ(Refusal("pOutro", "1"), "unknown parameter 'pOutro'");
  // A refused value leaves the editor as it was.
  EXPECT_EQ(Editor("pNumero"), "7");
  EXPECT_EQ(Editor("pData"), "3/1/2024");
}

TEST_F(ParameterEntryTest, AssignmentsAreNameEqualsValue) {
  // Only the first equals sign separates: "pFiltro=a=b" gives the value "a=b". The value may be
  // empty, the name may not.
  EXPECT_EQ(ParseAssignment("pFiltro=a=b").value, "a=b");
  EXPECT_EQ(ParseAssignment("pFiltro=").value, "");
  EXPECT_EQ(ParseAssignment("pFiltro=1").name, "pFiltro");
  EXPECT_THROW(ParseAssignment("pFiltro"), UsageError);
  EXPECT_THROW(ParseAssignment("=1"), UsageError);
}

TEST_F(ParameterEntryTest, FocusLeavesEveryItemInFormOrder) {
  LeaveEveryItem(form_, Params());
  EXPECT_EQ(form_.events, (std::vector<std::string>{"enter pData", "exit pData", "enter pNumero",
                                                    "exit pNumero", "enter pQuebra", "exit pQuebra",
                                                    "enter pFiltro", "exit pFiltro"}));
}

TEST_F(ParameterEntryTest, ValidationErrorsBecomeUsageErrors) {
  // A refusal bound to an item gains its caption and name in front; a plain one keeps its text
  // unchanged.
  const struct {
    const char* bound;
    const char* plain;
    const char* message;
  } cases[] = {
      {"pNumero", "", "Número (pNumero): recusado"},
      {"pFiltro", "", "pFiltro: recusado"},  // no caption: the name alone
      {"", "pQuebra", "recusado sem item"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Both names are set anew and the log emptied for each case, so nothing from the previous
    // refusal carries over.
    form_.refuseBound = c.bound;
    form_.refusePlain = c.plain;
    form_.events.clear();
    try {
      LeaveEveryItem(form_, Params());
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& error) {
      EXPECT_EQ(error.Message(), c.message);
    }
    // Nothing after the refused item is visited.
    EXPECT_EQ(form_.events.back(), std::string("exit ") + (*c.bound ? c.bound : c.plain));
  }
}

}  // namespace
}  // namespace nrw::app
