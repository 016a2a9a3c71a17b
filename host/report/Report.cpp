// The host report object: section printing laid out into pages, the section event,
// progress, and the registry of live report objects that Imprimir consults.
#include <absl/cleanup/cleanup.h>

#include <mutex>
#include <unordered_set>

#include "nrw/Report.h"

#include "nrw/Interrupt.h"

namespace nrw {
namespace {

// Addresses of the live report objects. Never destroyed, so a report that outlives static
// destruction can still leave it.
struct LiveReports {
  std::mutex mutex;
  std::unordered_set<const void*> addresses;
};

LiveReports& Registry() {
  static LiveReports* registry = new LiveReports;
  return *registry;
}

}  // namespace

TnrwReport::TnrwReport(ReportDefinition definition)
    : definition_(std::move(definition)), pageHeadingSection_(definition_.PageHeadingSection()) {
  for (const ParamDef& parameter : definition_.parameters)
    params_.AddItem(parameter);
  LiveReports& registry = Registry();
  const std::lock_guard lock(registry.mutex);
  registry.addresses.insert(this);
}

TnrwReport::~TnrwReport() {
  LiveReports& registry = Registry();
  const std::lock_guard lock(registry.mutex);
  registry.addresses.erase(this);
}

TnrwReport* TnrwReport::FromAddress(const void* address) {
  if (address == nullptr)
    return nullptr;
  LiveReports& registry = Registry();
  const std::lock_guard lock(registry.mutex);
  if (!registry.addresses.contains(address))
    return nullptr;
  return const_cast<TnrwReport*>(static_cast<const TnrwReport*>(address));
}

int TnrwReport::HeightOf(int section) const {
  const SectionLayout* layout = definition_.FindSection(section);
  return layout != nullptr ? layout->height : 1;
}

void TnrwReport::Record(int section) {
  PrintedSection& printed = document_.sections.emplace_back();
  printed.page = document_.pageCount;
  printed.section = section;
  std::vector<uint32_t> numbers;
  numbers.reserve(lastNumbers_.size());
  // Most values stand where they stood in the section before, unchanged: comparing with
  // that section's pair at the same place is cheaper than looking the pair up. A value that
  // changed there (a month's figure) is added without a lookup; only a name that moved is
  // looked up, so a long text (a company's name) is kept once however the names around it
  // come and go.
  const ValueStore& store = *document_.values;
  params_.ForEachNonEmpty([&](std::string_view name, std::string_view value) {
    const size_t at = numbers.size();
    if (at < lastNumbers_.size()) {
      const auto [lastName, lastValue] = store.Pair(lastNumbers_[at]);
      if (lastName == name) {
        numbers.push_back(lastValue == value ? lastNumbers_[at]
                                             : document_.values->Replace(lastNumbers_[at], value));
        return;
      }
    }
    numbers.push_back(document_.values->Intern(name, value));
  });
  numbers.shrink_to_fit();
  lastNumbers_ = numbers;
  printed.values = SectionValues(document_.values, std::move(numbers));
  printed.pageHeading = startingPage_;
  linesOnPage_ += HeightOf(section);
}

bool TnrwReport::PageDue(int section) const {
  return document_.pageCount == 0 || pageEndAsked_ ||
         linesOnPage_ + HeightOf(section) > definition_.pageHeight;
}

void TnrwReport::StartPage() {
  startingPage_ = true;
  const absl::Cleanup started = [this] { startingPage_ = false; };
  const bool asked = pageEndAsked_ && document_.pageCount > 0;
  pageEndAsked_ = false;
  ++document_.pageCount;
  linesOnPage_ = 0;
  Record(pageHeadingSection_);
  document_.sections.back().pageEndAsked = asked;
  if (sectionEvent_)
    sectionEvent_(this, pageHeadingSection_);
}

void TnrwReport::PrintSection(int section) {
  if (!startingPage_) {
    if (pageStartedAhead_) {
      // The page begun ahead is this section's; a page end asked since then is met by it.
      pageStartedAhead_ = false;
      pageEndAsked_ = false;
    } else if (PageDue(section)) {
      StartPage();
    }
  }
  Record(section);
  if (sectionEvent_)
    sectionEvent_(this, section);
}

void TnrwReport::StartPageIfDue(int section) {
  if (startingPage_ || pageStartedAhead_ || !PageDue(section))
    return;
  StartPage();
  pageStartedAhead_ = true;
}

void TnrwReport::EndOfPage(bool newPage) {
  pageEndAsked_ = newPage;
}

// The plug-in reports progress after every row: a run asked to stop ends here.
void TnrwReport::CSLShowProgress(int position, int total) {
  ThrowIfInterrupted();
  if (progress_)
    progress_(position, total);
}

}  // namespace nrw
