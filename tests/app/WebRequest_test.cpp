// Reading form bodies and cookies, comparing secrets, and choosing the front end's language.
#include "app/WebRequest.h"

#include <gtest/gtest.h>

#include "app/WebTexts.h"
#include "nrw/Messages.h"

namespace nrw::app {
namespace {

// No value means the whole body is refused, even when some of its fields were good; an empty body
// is accepted and gives no fields.
TEST(WebRequest, FormBodiesAreDecodedOrRefusedWhole) {
  const struct {
    const char* body;
    std::optional<FormFields> fields;
  } cases[] = {
      {"", FormFields{}},
      {"a=1&b=", FormFields{{"a", "1"}, {"b", ""}}},
      {"a", FormFields{{"a", ""}}},
      {"p=01%2F02%2F2024&q=x+y&&r=%C3%A0",
       FormFields{{"p", "01/02/2024"}, {"q", "x y"}, {"r", "à"}}},
      {"v=a%3Db%26c", FormFields{{"v", "a=b&c"}}},
      {"a=%zz", std::nullopt},
      {"a=%4", std::nullopt},
      {"a=%", std::nullopt},
      {"=1", std::nullopt},
      {"a=%C3%28", std::nullopt},         // a broken two-byte sequence
      {"a=%C0%AF", std::nullopt},         // an overlong '/'
      {"a=%ED%A0%80", std::nullopt},      // a surrogate
      {"a=1&b=2&c=3&d=4", std::nullopt},  // more than three fields
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    // The limit is three fields. The body with && still passes, because the empty piece between
    // the separators is not counted, while a=1&b=2&c=3&d=4 has four and is refused.
    EXPECT_EQ(ParseFormBody(c.body, 3), c.fields);
  }
}

TEST(WebRequest, CookiesAndSecrets) {
  EXPECT_EQ(CookieValue("a=1; nrw_csrf=abc; b=2", "nrw_csrf"), "abc");
  // The name must match whole, not as the end of a longer one. A cookie that is not there reads as
  // an empty string.
  EXPECT_EQ(CookieValue("xnrw_csrf=abc", "nrw_csrf"), "");
  EXPECT_EQ(CookieValue("", "nrw_csrf"), "");
  EXPECT_TRUE(SameSecret("abcd", "abcd"));
  EXPECT_FALSE(SameSecret("abcd", "abce"));
  EXPECT_FALSE(SameSecret("abcd", "abc"));
  EXPECT_FALSE(SameSecret("", "a"));
}

// A fixed locale wins over the browser. Otherwise the highest weight among the supported languages
// decides, not the order: in de-DE,en;q=0.5,pt;q=0.7 German is skipped and pt at 0.7 beats en at
// 0.5. With no supported language the result is pt-BR.
TEST(WebTexts, LocaleFromTheOptionOrTheBrowser) {
  const struct {
    const char* fixed;
    const char* acceptLanguage;
    const char* chosen;
  } cases[] = {
      {"", "", "pt-BR"},
      {"", "en-US,en;q=0.9", "en-US"},
      {"", "en-GB", "en-US"},
      {"", "pt-PT,pt;q=0.9,en;q=0.8", "pt-BR"},
      {"", "de-DE,en;q=0.5,pt;q=0.7", "pt-BR"},
      {"", "fr;q=0.9,EN;q=0.8", "en-US"},
      {"", "de,fr", "pt-BR"},
      {"en-US", "pt-BR", "en-US"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.acceptLanguage);
    EXPECT_EQ(ChooseLocale(c.fixed, c.acceptLanguage), c.chosen);
  }
  // The words come from the build's catalogues, each in its own language.
  SetMessageCatalogueFolder(NRW_BIN_DIR "/locale");
  EXPECT_EQ(TextsFor("en-US").run, "Run");
  EXPECT_EQ(TextsFor("pt-BR").run, "Executar");
  // A region without texts of its own gets those of its language.
  EXPECT_EQ(TextsFor("en-GB").signOut, "Sign out");
  EXPECT_EQ(TextsFor("pt-PT").signOut, "Sair");
}

}  // namespace
}  // namespace nrw::app
