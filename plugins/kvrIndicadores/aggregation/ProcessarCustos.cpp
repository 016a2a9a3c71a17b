// ProcessarCustos: costs and charges (type 18). Every calculated event of the period is
// sorted into one of ten cost lines, summed per group, line and calendar month in a scratch
// month-row table, and copied into cdsCustos, one row per group and cost line. With the
// corrected figures the statement is executed month by month (FSQLEventoCustosMeses): each
// month's rows are that month's rows of the whole period's statement.
#include <string>
#include <vector>

#include "aggregation/CopiarMesesParaColunas.h"
#include "aggregation/LinhaDeCusto.h"
#include "aggregation/SomarNaLinha.h"
#include "frame/kvrIndicadores.h"
#include "nrw/DataHelpers.h"

namespace {

constexpr int kTamanhoDesc = 50;

}  // namespace

void TkvrIndicadores::ProcessarCustos(const std::string& ASQL, int ATipo) {
  cdsCustos.reset();

  std::unique_ptr<nrw::TnClientDataSet> rascunho;
  CriarTabela(rascunho, ";Desc;Tipo;Mes", 2);
  rascunho->AddField("Desc", nrw::TFieldType::String, kTamanhoDesc);
  rascunho->CreateDataSet();
  CriarTabela(cdsCustos, ";Desc;Tipo", 1);
  cdsCustos->AddField("Desc", nrw::TFieldType::String, kTamanhoDesc);
  cdsCustos->CreateDataSet();

  const agregacao::PosicoesLinhasMes linhas =
      agregacao::LocalizarLinhasMes(*rascunho, FQuebra, "Desc");
  // The scratch index: key fields, Desc, Tipo, Mes.
  const std::vector<int> posicoesIndice =
      agregacao::PosicoesDoIndice(linhas.chave, {linhas.extra, linhas.tipo, linhas.mes});

  const auto acumular = [&](const std::string& ATexto) {
    nrw::TnQueryPtr resultado = nrw::ExecutarSQL(ATexto, false, true);
    if (resultado->Eof())
      return;
    const agregacao::PosicoesChave chaveD = agregacao::LocalizarChave(*resultado, FQuebra);
    const int ixCompet = resultado->FieldIndex("Compet");
    const int ixValor = resultado->FieldIndex("Valor");
    const int ixEvento = resultado->FieldIndex("CodigoEvento");
    const int ixEstrut = resultado->FieldIndex("CodigoEstrut");
    const int ixProced = resultado->FieldIndex("CodigoProced");

    std::vector<nrw::Variant> chave;
    chave.reserve(posicoesIndice.size());
    std::string estrut;
    for (; !resultado->Eof(); resultado->Next()) {
      const int mes = nrw::MonthOf(resultado->AsDateTime(ixCompet));
      estrut = resultado->AsString(ixEstrut);
      const std::string& linha =
          agregacao::LinhaDeCusto(static_cast<int>(resultado->AsInteger(ixEvento)), estrut,
                                  static_cast<int>(resultado->AsInteger(ixProced)));

      chave.clear();
      agregacao::AcrescentarChave(chave, *resultado, chaveD);
      chave.emplace_back(linha);
      chave.emplace_back(ATipo);
      chave.emplace_back(mes);
      agregacao::SomarNaLinha(*rascunho, chave, posicoesIndice, linhas.valor,
                              resultado->AsFloat(ixValor));
    }
  };
  for (const std::string& texto : Execucoes(ASQL, FSQLEventoCustosMeses))
    acumular(texto);

  const agregacao::PosicoesColunasMes colunas =
      agregacao::LocalizarColunasMes(*cdsCustos, FQuebra, "Desc");
  agregacao::CopiarMesesParaColunas(*rascunho, linhas, *cdsCustos, colunas);
  cdsCustos->First();
}
