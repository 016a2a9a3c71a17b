// The front end's words and the choice of language.
#include "app/WebTexts.h"

#include "nrw/NameCompare.h"
#include "nrw/Strings.h"

#include <cstdlib>
#include <vector>

namespace nrw::app {
namespace {

constexpr WebTexts kPortuguese{
    "pt-BR",
    "Executar",
    "Cancelar",
    "A execução foi cancelada.",
    "A execução falhou: ",
    "Executando…",
    "{} consultas executadas",
    "{} de {} linhas impressas",
    "Baixar",
    "Nova execução",
    "Predefinições",
    "Nome",
    "Salvar",
    "Salvar como predefinição",
    "Carregar",
    "Nenhuma predefinição salva.",
    "Predefinição salva.",
    "Já há {} relatórios em execução, o máximo deste servidor; tente de novo quando um "
    "terminar.",
    "O formulário foi recusado: veja as mensagens ao lado dos campos.",
    "Não há nada neste endereço.",
    "data no formato {}",
    "Esta página precisa de JavaScript para mostrar o andamento; recarregue-a para ver se "
    "terminou.",
    "Nenhum dado para os parâmetros informados.",
};

constexpr WebTexts kEnglish{
    "en-US",
    "Run",
    "Cancel",
    "The run was cancelled.",
    "The run failed: ",
    "Running…",
    "{} statements executed",
    "{} of {} rows printed",
    "Download",
    "New run",
    "Presets",
    "Name",
    "Save",
    "Save as preset",
    "Load",
    "No presets saved.",
    "Preset saved.",
    "{} reports are already running, the most this server runs at once; try again when one "
    "ends.",
    "The form was refused: see the messages next to its fields.",
    "There is nothing at this address.",
    "date as {}",
    "This page needs JavaScript to show progress; reload it to see whether the run ended.",
    "No data for the parameters given.",
};

// True when `tag` is the language `language` ("en", "en-US" for "en"; not "eng").
bool IsLanguage(std::string_view tag, std::string_view language) {
  return tag.size() >= language.size() && SameName(tag.substr(0, language.size()), language) &&
         (tag.size() == language.size() || tag[language.size()] == '-' ||
          tag[language.size()] == '_');
}

}  // namespace

const WebTexts& TextsFor(std::string_view localeTag) {
  return IsLanguage(localeTag, "en") ? kEnglish : kPortuguese;
}

std::string ChooseLocale(const std::string& fixed, std::string_view acceptLanguage) {
  if (!fixed.empty())
    return fixed;
  std::string chosen = "pt-BR";
  double best = 0;
  for (std::string_view entry : SplitByAny(acceptLanguage, ",")) {
    const std::vector<std::string_view> parts = SplitByAny(entry, ";");
    const std::string_view language = StripBlanks(parts[0]);
    double quality = 1;
    for (size_t i = 1; i < parts.size(); ++i) {
      std::string_view parameter = StripBlanks(parts[i]);
      if (parameter.substr(0, 2) == "q=")
        quality = std::strtod(std::string(parameter.substr(2)).c_str(), nullptr);
    }
    const char* tag = nullptr;
    if (IsLanguage(language, "pt"))
      tag = "pt-BR";
    else if (IsLanguage(language, "en"))
      tag = "en-US";
    if (tag != nullptr && quality > best) {
      best = quality;
      chosen = tag;
    }
  }
  return chosen;
}

}  // namespace nrw::app
