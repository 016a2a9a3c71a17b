// Editor frames of the parameter form: what an editor holds, read as text, number or date.
#include "nrw/Format.h"
#include "nrw/Locale.h"
#include "nrw/Report.h"

namespace nrw {

TnFraControle::TnFraControle(TnpqPowerParam& owner, TnpqParamItem& item)
    : owner_(&owner), item_(&item) {}

const std::string& TnFraControle::Text() const {
  return item_->AsString();
}

void TnFraControle::SetText(std::string text) {
  item_->SetAsString(std::move(text));
}

int TnFraControle::GetAsInteger() const {
  return StrToIntDef(Text(), 0);
}

TDateTime TnFraControle::GetAsDate() const {
  return StrToDateDef(Text(), 0.0, CurrentLocale());
}

void TnFraControle::SetFocus() {
  owner_->SetFocusedItem(item_);
}

}  // namespace nrw
