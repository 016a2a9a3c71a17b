// CriarTabela: defines a work table of one of the four structures for the grouping level:
// the level's key fields first, then the structure's fields, indexed on the level's key
// prefix followed by the caller's suffix. The caller may add one extra field before it
// creates the table with CreateDataSet.
#include "aggregation/ColunasMes.h"
#include "frame/kvrIndicadores.h"

namespace {

constexpr int kTamanhoClassifOrgan = 25;
constexpr int kTamanhoFaixa = 50;

}  // namespace

void TkvrIndicadores::CriarTabela(std::unique_ptr<nrw::TnClientDataSet>& ATabela,
                                  const std::string& AIndice, int AEstrutura) {
  using nrw::TFieldType;
  auto tabela = std::make_unique<nrw::TnClientDataSet>();

  switch (FQuebra) {
    case 1:
      tabela->AddField("CodigoEmpresa", TFieldType::Integer);
      tabela->SetIndexFieldNames("CodigoEmpresa" + AIndice);
      break;
    case 2:
      tabela->AddField("CodigoEmpresa", TFieldType::Integer);
      tabela->AddField("CodigoEstab", TFieldType::Integer);
      tabela->SetIndexFieldNames("CodigoEmpresa;CodigoEstab" + AIndice);
      break;
    case 3:
      tabela->AddField("CodigoEmpresa", TFieldType::Integer);
      tabela->AddField("CodigoEstab", TFieldType::Integer);
      tabela->AddField("ClassifOrgan", TFieldType::String, kTamanhoClassifOrgan);
      tabela->SetIndexFieldNames("CodigoEmpresa;CodigoEstab;ClassifOrgan" + AIndice);
      break;
    default:
      break;  // no key fields and no index
  }

  if (AEstrutura == 3 || AEstrutura == 4)
    tabela->AddField("Faixa", TFieldType::String, kTamanhoFaixa);

  if (AEstrutura == 1 || AEstrutura == 3) {
    for (const char* mes : agregacao::kColunasMes)
      tabela->AddField(mes, TFieldType::Decimal);
    tabela->AddField("Tipo", TFieldType::Integer);
  } else if (AEstrutura == 2 || AEstrutura == 4) {
    tabela->AddField("Tipo", TFieldType::Integer);
    tabela->AddField("Mes", TFieldType::Integer);
    tabela->AddField("Valor", TFieldType::Decimal);
  }

  ATabela = std::move(tabela);
}
