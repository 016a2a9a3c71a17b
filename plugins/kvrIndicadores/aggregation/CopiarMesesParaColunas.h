// The walk shared by the aggregation steps: a month-row table (key fields, Tipo, Mes, Valor
// and at most one extra field, in index order) becomes records of a month-column table. Each
// run of consecutive rows with the same group key, Tipo and extra field makes one appended
// record holding that key, Tipo and extra field, with each row's Valor in the column of its
// calendar month (a Mes outside 1 to 12 writes no column). Values are copied as exact
// hundredths; months without a row stay empty.
#pragma once

#include <array>

#include "aggregation/ChaveGrupo.h"
#include "nrw/ClientDataSet.h"

namespace agregacao {

// Positions in a month-row table.
struct PosicoesLinhasMes {
  PosicoesChave chave;
  int tipo = -1, mes = -1, valor = -1;
  int extra = -1;  // -1: no extra field
};

// Positions in a month-column table.
struct PosicoesColunasMes {
  PosicoesChave chave;
  std::array<int, 12> meses{};
  int tipo = -1;
  int extra = -1;  // -1: no extra field
};

// `extra`: name of the extra field, or nullptr. Raises when a field is missing.
PosicoesLinhasMes LocalizarLinhasMes(const nrw::TnClientDataSet& tabela, int quebra,
                                     const char* extra);
PosicoesColunasMes LocalizarColunasMes(const nrw::TnClientDataSet& tabela, int quebra,
                                       const char* extra);

void CopiarMesesParaColunas(nrw::TnClientDataSet& origem, const PosicoesLinhasMes& linhas,
                            nrw::TnClientDataSet& destino, const PosicoesColunasMes& colunas);

}  // namespace agregacao
