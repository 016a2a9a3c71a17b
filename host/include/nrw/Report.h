// The host report: parameter set with its items and editor frames, the named values of the
// layout, section printing with pages, the section event, progress, and the registry of
// live report objects.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nrw/DateTime.h"
#include "nrw/Exception.h"
#include "nrw/ReportDefinition.h"
#include "nrw/SectionValues.h"

namespace nrw {

class TnpqParamItem;
class TnpqPowerParam;

// The window control that holds a parameter form.
class TnWinControl {
 public:
  virtual ~TnWinControl() = default;
};

// Editor frame of one parameter item on the form: a caption beside an editor. The editor
// edits the item's value in place, so what it shows and what the item holds never differ.
class TnFraControle {
 public:
  TnFraControle(TnpqPowerParam& owner, TnpqParamItem& item);
  virtual ~TnFraControle() = default;
  TnFraControle(const TnFraControle&) = delete;
  TnFraControle& operator=(const TnFraControle&) = delete;

  TnpqParamItem& Item() const { return *item_; }

  const std::string& Caption() const { return caption_; }
  // Virtual, like the moves below: a front end redraws the frame when they change.
  virtual void SetCaption(std::string caption) { caption_ = std::move(caption); }
  int Left() const { return left_; }
  virtual void SetLeft(int left) { left_ = left; }
  int Top() const { return top_; }
  virtual void SetTop(int top) { top_ = top; }
  int Width() const { return width_; }
  void SetWidth(int width) { width_ = width; }

  // What the editor shows now; typing into it stores the item's value.
  const std::string& Text() const;
  void SetText(std::string text);

  // The editor's value: 0 for an empty or non-numeric entry; the date 0 for an empty entry
  // or one that is not a date in the current locale's short date format.
  int GetAsInteger() const;
  TDateTime GetAsDate() const;

  // Moves the input focus to this editor: the parameter set's focused item becomes this
  // frame's item.
  virtual void SetFocus();

 private:
  TnpqPowerParam* owner_;
  TnpqParamItem* item_;
  std::string caption_;
  int left_ = 0, top_ = 0, width_ = 0;
};

// One item of the parameter set.
class TnpqParamItem {
 public:
  explicit TnpqParamItem(ParamDef definition);

  const std::string& Name() const { return definition_.name; }
  const ParamDef& Definition() const { return definition_; }
  const std::string& AsString() const { return value_; }
  void SetAsString(std::string value) { value_ = std::move(value); }

 private:
  ParamDef definition_;
  std::string value_;
};

// The parameter set of a report: its items (with editor frames once the form is built)
// and the free named values of the layout ('C1', 'R1', ...). Names match ignoring case.
class TnpqPowerParam {
 public:
  TnpqPowerParam();
  ~TnpqPowerParam();
  TnpqPowerParam(const TnpqPowerParam&) = delete;
  TnpqPowerParam& operator=(const TnpqPowerParam&) = delete;

  TnpqParamItem& AddItem(ParamDef definition);
  // nullptr when there is no such item.
  TnpqParamItem* Param(std::string_view name) const;
  const std::vector<std::unique_ptr<TnpqParamItem>>& Items() const { return items_; }

  using FrameFactory =
      std::function<std::unique_ptr<TnFraControle>(TnpqPowerParam& owner, TnpqParamItem& item)>;
  // Builds one editor frame per item, in definition order, one item per row: left
  // kFormLeft, top kFormTop + kFormRowHeight * row, the definition's width (or
  // kDefaultEditorWidth), the item's caption. Building again replaces the frames.
  // `makeFrame` lets a front end supply its own frames (plain TnFraControle when empty).
  void BuildForm(const FrameFactory& makeFrame = nullptr);
  static constexpr int kFormLeft = 8;
  static constexpr int kFormTop = 8;
  static constexpr int kFormRowHeight = 28;
  static constexpr int kDefaultEditorWidth = 120;
  // The item's editor frame; nullptr when the item does not exist or has no editor.
  TnFraControle* EdFindFieldControl(std::string_view name) const;
  TnWinControl& Form() { return form_; }
  TnpqParamItem* FocusedItem() const { return focused_; }
  void SetFocusedItem(TnpqParamItem* item) { focused_ = item; }

  // An item's value, or else the named value; empty text when empty. Names have 1 to
  // kMaxNameLength characters; another name raises Exception.
  std::string GetValues(std::string_view name) const;
  // Sets an item's value, or else the named value (created on first use); empty text
  // clears it. A cleared named value keeps its place in the order of NonEmptyValues.
  void SetValues(std::string_view name, std::string_view value);
  static constexpr size_t kMaxNameLength = 128;
  // Whether `name` can name an item or a value: 1 to kMaxNameLength characters.
  static bool IsValidName(std::string_view name);
  // Every non-empty value, items first in definition order, then named values in the
  // order they were first set.
  std::vector<std::pair<std::string, std::string>> NonEmptyValues() const;
  // The same, each given to `visit` as its name and value.
  void ForEachNonEmpty(const std::function<void(std::string_view, std::string_view)>& visit) const;

 private:
  struct Frames;
  struct NameIndex;
  // The item of a name already folded (FoldedName), null when none has it.
  TnpqParamItem* ItemOf(std::string_view folded) const;

  std::vector<std::unique_ptr<TnpqParamItem>> items_;
  std::vector<std::pair<std::string, std::string>> values_;
  std::unique_ptr<Frames> frames_;
  // Positions in items_ and values_ by name, letter case folded: a report sets its named
  // values for every line it prints.
  std::unique_ptr<NameIndex> names_;
  TnWinControl form_;
  TnpqParamItem* focused_ = nullptr;
};

// An error bound to a parameter item: the host shows the message and returns the user to
// the item.
class EnParam : public Exception {
 public:
  EnParam(TnpqParamItem* item, std::string message) : Exception(std::move(message)), item_(item) {}
  TnpqParamItem* Item() const { return item_; }

 private:
  TnpqParamItem* item_;
};

// One printed section with the named values as they stood when it was printed.
struct PrintedSection {
  int page = 0;
  int section = 0;
  SectionValues values;
  // On the heading band of a page: the page began because EndOfPage(true) was asked, not
  // because the one before was full. Renderers with pages of their own keep these ends.
  bool pageEndAsked = false;
  // Recorded while a page heading printed: the heading band and what its event printed.
  bool pageHeading = false;
};

struct Document {
  std::vector<PrintedSection> sections;
  int pageCount = 0;
  // The distinct values of the sections the report printed, which they share.
  std::shared_ptr<ValueStore> values = std::make_shared<ValueStore>();
};

// The host report object of one run. Its parameter set holds one item per parameter of
// the definition, created empty: the host fills them (dates in the current locale's short
// date form, see ReportDefinition.h). Every live object is listed in a registry, which is
// how Imprimir tells a report address from any other.
//
// Pages: the document is laid out as sections are printed, each taking its height from
// the definition's layout (one line for a section the layout lacks). A section starts a
// new page when it is the first one, when EndOfPage(true) was asked since the last
// section, or when it does not fit on the rest of the page. A new page first records the
// page heading band (ReportDefinition::PageHeadingSection, section 1 unless the definition
// says otherwise) and raises the section event with its number; sections printed from that
// handler are recorded on the new page, before the section that started it, and never
// start a page themselves. The section that started a page follows its heading
// whatever its height, so no page holds only a heading.
class TnrwReport {
 public:
  using SectionEvent = std::function<void(void* sender, int section)>;
  using ProgressCallback = std::function<void(int position, int total)>;

  explicit TnrwReport(ReportDefinition definition);
  virtual ~TnrwReport();
  TnrwReport(const TnrwReport&) = delete;
  TnrwReport& operator=(const TnrwReport&) = delete;

  const ReportDefinition& Definition() const { return definition_; }
  TnpqPowerParam& GetParams() { return params_; }
  const TnpqPowerParam& GetParams() const { return params_; }

  // Raised with every section printed, after it is recorded (sender: this report); the
  // handler may print sections itself.
  void SetSectionEvent(SectionEvent event) { sectionEvent_ = std::move(event); }
  // Records the section with a snapshot of every non-empty value (items and named values),
  // starting a new page first when one is due (see above).
  void PrintSection(int section);
  // Starts now the page that printing `section` next would start, if one is due, so that
  // values set before that section are not in the new page's heading snapshot. The next
  // section printed then follows the heading without starting another page.
  void StartPageIfDue(int section);
  // True: the next section starts a new page; false withdraws such a request. Nothing
  // happens until a section is printed, so a request at the end adds no page.
  void EndOfPage(bool newPage);

  // Progress goes to the callback; without one it is dropped.
  void SetProgressCallback(ProgressCallback callback) { progress_ = std::move(callback); }
  void CSLShowProgress(int position, int total);

  const Document& GetDocument() const { return document_; }

  bool IsWebOrHttp() const { return webOrHttp_; }
  void SetWebOrHttp(bool value) { webOrHttp_ = value; }

  // The live report object at `address`, or nullptr; never dereferences an unknown address.
  static TnrwReport* FromAddress(const void* address);

 private:
  bool PageDue(int section) const;
  void StartPage();
  void Record(int section);
  int HeightOf(int section) const;

  ReportDefinition definition_;
  int pageHeadingSection_;
  TnpqPowerParam params_;
  SectionEvent sectionEvent_;
  ProgressCallback progress_;
  Document document_;
  // The value numbers of the section recorded last.
  std::vector<uint32_t> lastNumbers_;
  int linesOnPage_ = 0;
  bool pageEndAsked_ = false;
  bool startingPage_ = false;
  bool pageStartedAhead_ = false;
  bool webOrHttp_ = false;
};

}  // namespace nrw
