// The host report: parameter set with its items and editor frames, the named values of the
// layout, section printing with pages, the section event, progress, and the registry of
// live report objects.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nrw/DateTime.h"
#include "nrw/Exception.h"
#include "nrw/ReportDefinition.h"

namespace nrw {

class TnpqParamItem;
class TnpqPowerParam;

// The window control that holds a parameter form.
class TnWinControl {
 public:
  virtual ~TnWinControl() = default;
};

// Editor frame of one parameter item on the form: a caption beside an editor.
class TnFraControle {
 public:
  TnFraControle(TnpqPowerParam& owner, TnpqParamItem& item);
  virtual ~TnFraControle() = default;

  TnpqParamItem& Item() const { return *item_; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption) { caption_ = std::move(caption); }
  int Left() const { return left_; }
  void SetLeft(int left) { left_ = left; }
  int Top() const { return top_; }
  void SetTop(int top) { top_ = top; }
  int Width() const { return width_; }
  void SetWidth(int width) { width_ = width; }

  // What the editor shows now (typing into it also stores the item's value).
  const std::string& Text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }

  // The editor's value: 0 for an empty or non-numeric entry, the date 0 for an empty or
  // invalid date.
  int GetAsInteger() const;
  TDateTime GetAsDate() const;

  // Moves the input focus to this editor.
  virtual void SetFocus();

 private:
  TnpqPowerParam* owner_;
  TnpqParamItem* item_;
  std::string caption_;
  int left_ = 0, top_ = 0, width_ = 0;
  std::string text_;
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

  // Builds one editor frame per item, one item per row, in definition order.
  void BuildForm();
  // The item's editor frame; nullptr when the item does not exist or has no editor.
  TnFraControle* EdFindFieldControl(std::string_view name) const;
  TnWinControl& Form() { return form_; }
  TnpqParamItem* FocusedItem() const { return focused_; }
  void SetFocusedItem(TnpqParamItem* item) { focused_ = item; }

  // An item's value, or else the named value; empty text when empty. Names up to 128
  // characters.
  std::string GetValues(std::string_view name) const;
  // Sets an item's value, or else the named value; empty text clears it.
  void SetValues(std::string_view name, std::string_view value);
  // Every non-empty value, items first in definition order, then named values in the
  // order they were first set.
  std::vector<std::pair<std::string, std::string>> NonEmptyValues() const;

 private:
  struct Frames;
  std::vector<std::unique_ptr<TnpqParamItem>> items_;
  std::vector<std::pair<std::string, std::string>> values_;
  std::unique_ptr<Frames> frames_;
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
  std::vector<std::pair<std::string, std::string>> values;
};

struct Document {
  std::vector<PrintedSection> sections;
  int pageCount = 0;
};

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

  // Raised with every section printed, after it is recorded; the handler may print.
  void SetSectionEvent(SectionEvent event) { sectionEvent_ = std::move(event); }
  // Records the section with a snapshot of the named values, starting a new page first
  // (host section 1, then the section event with 1) when the page is full or a page end
  // was asked for.
  void PrintSection(int section);
  // True: the next section starts a new page.
  void EndOfPage(bool newPage);

  void SetProgressCallback(ProgressCallback callback) { progress_ = std::move(callback); }
  void CSLShowProgress(int position, int total);

  const Document& GetDocument() const { return document_; }

  bool IsWebOrHttp() const { return webOrHttp_; }
  void SetWebOrHttp(bool value) { webOrHttp_ = value; }

  // The live report object at `address`, or nullptr; never dereferences an unknown address.
  static TnrwReport* FromAddress(const void* address);

 private:
  void StartPage();

  ReportDefinition definition_;
  TnpqPowerParam params_;
  SectionEvent sectionEvent_;
  ProgressCallback progress_;
  Document document_;
  int linesOnPage_ = 0;
  bool pageEndAsked_ = false;
  bool startingPage_ = false;
  bool webOrHttp_ = false;
};

}  // namespace nrw
