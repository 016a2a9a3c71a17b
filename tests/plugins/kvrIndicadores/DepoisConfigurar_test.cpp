// Layout of the band rows after the host configured the form: captions, each upper limit
// beside its lower limit, nothing touched under the web front end or for missing items.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "frame/kvrIndicadores.h"
#include "nrw/Report.h"
#include "support/ReportFixture.h"

namespace {

// Builds the report's form, records each editor's caption and position, runs DepoisConfigurar and
// compares what changed. The fixture's Build does this in that order, and its snapshot before_ is
// the reference for what must stay put. The order test works apart from the fixture: it has the
// form built from frames that log their setter calls, then compares the log with the expected
// sequence.
struct FramePlace {
  std::string caption;
  int left = 0, top = 0;
  bool operator==(const FramePlace&) const = default;
};

std::map<std::string, FramePlace> Places(nrw::TnpqPowerParam& params) {
  std::map<std::string, FramePlace> places;
  for (const auto& item : params.Items()) {
    // Items without an editor get no entry, so comparing two maps also shows an editor that
    // appeared or vanished.
    if (const nrw::TnFraControle* frame = params.EdFindFieldControl(item->Name()))
      places[item->Name()] = {frame->Caption(), frame->Left(), frame->Top()};
  }
  return places;
}

class DepoisConfigurarTest : public ::testing::Test {
 protected:
  // The web flag is set before the form is built, and the snapshot falls between BuildForm and
  // DepoisConfigurar, so before_ holds the host's layout alone. The plugin object ends with this
  // call; the tests read the frames through report_.
  void Build(nrw::ReportDefinition definition, bool web = false) {
    report_ = std::make_unique<nrw::TnrwReport>(std::move(definition));
    report_->SetWebOrHttp(web);
    Params().BuildForm();
    before_ = Places(Params());
    TkvrIndicadores dll(*report_);
    dll.DepoisConfigurar(&Params().Form());
  }
  nrw::TnpqPowerParam& Params() { return report_->GetParams(); }
  nrw::TnFraControle& Frame(const std::string& name) {
    nrw::TnFraControle* frame = Params().EdFindFieldControl(name);
    // Throwing names the missing item in the test output instead of dereferencing null.
    if (frame == nullptr)
      throw std::runtime_error("no editor for " + name);
    return *frame;
  }

  std::unique_ptr<nrw::TnrwReport> report_;
  std::map<std::string, FramePlace> before_;
};

struct Band {
  const char* lower;
  const char* upper;
  const char* lowerCaption;
};

// Only the first age band and the first salary band carry the long heading; the rows under them
// read just " De ".
const Band kBands[] = {
    {"pFaixaId1", "pFaixaId2", "Faixa Etária Quantia Anos De "},
    {"pFaixaSal1", "pFaixaSal2", "Faixa Salarial Quantia Sal. Minimo De "},
    {"pFaixaId3", "pFaixaId4", " De "},
    {"pFaixaSal3", "pFaixaSal4", " De "},
    {"pFaixaId5", "pFaixaId6", " De "},
    {"pFaixaSal5", "pFaixaSal6", " De "},
    {"pFaixaId7", "pFaixaId8", " De "},
    {"pFaixaSal7", "pFaixaSal8", " De "},
};

TEST_F(DepoisConfigurarTest, EachBandReadsAsOneRow) {
  Build(nrwtest::BundledDefinition());
  for (const Band& band : kBands) {
    SCOPED_TRACE(band.lower);
    const nrw::TnFraControle& lower = Frame(band.lower);
    const nrw::TnFraControle& upper = Frame(band.upper);
    EXPECT_EQ(lower.Caption(), band.lowerCaption);
    EXPECT_EQ(upper.Caption(), "à ");
    EXPECT_EQ(upper.Top(), lower.Top());
    // A lower frame at 10 that is 100 wide puts its upper limit at 115.
    EXPECT_EQ(upper.Left(), lower.Left() + lower.Width() + 5);
    // The lower limit stays where the host put it.
    EXPECT_EQ(lower.Left(), before_[band.lower].left);
    EXPECT_EQ(lower.Top(), before_[band.lower].top);
  }
}

TEST_F(DepoisConfigurarTest, OnlyTheBandItemsChange) {
  Build(nrwtest::BundledDefinition());
  std::map<std::string, FramePlace> after = Places(Params());
  // The sixteen band items leave both maps, so what remains must match in caption, left and top.
  for (const Band& band : kBands) {
    before_.erase(band.lower);
    before_.erase(band.upper);
    after.erase(band.lower);
    after.erase(band.upper);
  }
  // Without this, a form with no other editors would compare equal and prove nothing.
  EXPECT_FALSE(after.empty());
  EXPECT_EQ(after, before_);
}

TEST_F(DepoisConfigurarTest, WebFrontEndKeepsTheHostLayout) {
  Build(nrwtest::BundledDefinition(), /*web=*/true);
  EXPECT_EQ(Places(Params()), before_);
}

TEST_F(DepoisConfigurarTest, BandWithAnItemMissingIsSkipped) {
  nrw::ReportDefinition definition = nrwtest::BundledDefinition();
  // Removed from the definition before the form is built, so pFaixaSal5 is left without its
  // partner.
  std::erase_if(definition.parameters,
                [](const nrw::ParamDef& p) { return p.name == "pFaixaSal6"; });
  Build(std::move(definition));
  EXPECT_EQ(Params().EdFindFieldControl("pFaixaSal6"), nullptr);
  const FramePlace lower = Places(Params())["pFaixaSal5"];
  // The remaining half keeps even its caption, since FramePlace compares that too.
  EXPECT_EQ(lower, before_["pFaixaSal5"]);
  // The bands before and after it are laid out all the same.
  EXPECT_EQ(Frame("pFaixaId5").Caption(), " De ");
  EXPECT_EQ(Frame("pFaixaSal7").Caption(), " De ");
  EXPECT_EQ(Frame("pFaixaSal8").Caption(), "à ");
  EXPECT_EQ(Frame("pFaixaSal8").Left(),
            Frame("pFaixaSal7").Left() + Frame("pFaixaSal7").Width() + 5);
}

// A frame that logs every caption and move, naming its item, so the test sees the order in
// which the bands are laid out.
class LoggingFrame : public nrw::TnFraControle {
 public:
  // The log belongs to the test and is held by pointer, so it must outlive every setter call on
  // the frame.
  LoggingFrame(nrw::TnpqPowerParam& owner, nrw::TnpqParamItem& item, std::vector<std::string>& log)
      : TnFraControle(owner, item), log_(&log) {}
  void SetCaption(std::string caption) override {
    // Written before the base call and without the value, so a call counts even when it changes
    // nothing.
    log_->push_back("caption " + Item().Name());
    TnFraControle::SetCaption(std::move(caption));
  }
  // Vertical moves are not logged; the expected sequence has no entry for them.
  void SetLeft(int left) override {
    log_->push_back("left " + Item().Name());
    TnFraControle::SetLeft(left);
  }

 private:
  std::vector<std::string>* log_;
};

TEST(DepoisConfigurarOrder, AgeBandThenSalaryBandForEachRow) {
  nrw::TnrwReport report(nrwtest::BundledDefinition());
  std::vector<std::string> log;
  report.GetParams().BuildForm([&](nrw::TnpqPowerParam& owner, nrw::TnpqParamItem& item) {
    return std::make_unique<LoggingFrame>(owner, item, log);
  });
  // Drops whatever building the form logged, leaving only the calls DepoisConfigurar makes.
  log.clear();
  TkvrIndicadores(report).DepoisConfigurar(&report.GetParams().Form());

  std::vector<std::string> expected;
  // Row k pairs items 2k-1 and 2k: k = 1 gives pFaixaId1 with pFaixaId2, k = 4 gives pFaixaId7
  // with pFaixaId8. Four rows of two bands with four entries each make 32 log lines.
  for (int k = 1; k <= 4; ++k) {
    for (const std::string prefix : {"pFaixaId", "pFaixaSal"}) {
      const std::string lower = prefix + std::to_string(2 * k - 1);
      const std::string upper = prefix + std::to_string(2 * k);
      // Captions, then the alignment beside the lower frame, then the 5-pixel move.
      expected.insert(expected.end(),
                      {"caption " + lower, "caption " + upper, "left " + upper, "left " + upper});
    }
  }
  EXPECT_EQ(log, expected);
}

}  // namespace
