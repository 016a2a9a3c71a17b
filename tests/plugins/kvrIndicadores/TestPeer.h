// Test access to the private state of TkvrIndicadores. Every test of the plug-in reaches
// the report object's fields through this one peer.
#pragma once

#include <string>

#include "frame/kvrIndicadores.h"

struct TkvrIndicadoresTestPeer {
#define NRW_PEER_FIELD(name)              \
  static auto& name(TkvrIndicadores& r) { \
    return r.name;                        \
  }
  NRW_PEER_FIELD(FSQLQuebra)
  NRW_PEER_FIELD(FSQLADM)
  NRW_PEER_FIELD(FSQLDEM)
  NRW_PEER_FIELD(FSQLFUNCPRIM)
  NRW_PEER_FIELD(FSQLFUNULT)
  NRW_PEER_FIELD(FSQLSEXO)
  NRW_PEER_FIELD(FSQLIdade)
  NRW_PEER_FIELD(FSQLSalarios)
  NRW_PEER_FIELD(FSQLFerias)
  NRW_PEER_FIELD(FSQLAfastamento)
  NRW_PEER_FIELD(FSQLFaixaSalarial)
  NRW_PEER_FIELD(FSQLHoraFaltas)
  NRW_PEER_FIELD(FSQLHoraExtras)
  NRW_PEER_FIELD(FSQLEventoCustos)
  NRW_PEER_FIELD(FSQLEventoCustosMeses)
  NRW_PEER_FIELD(FSQLSalariosMeses)
  NRW_PEER_FIELD(FSQLFaixaSalarialMeses)
  NRW_PEER_FIELD(FSQLHoraFaltasMeses)
  NRW_PEER_FIELD(FSQLHoraExtrasMeses)
  NRW_PEER_FIELD(FSQLSociosMeses)
  NRW_PEER_FIELD(FSQLSocios)
  NRW_PEER_FIELD(FSQLTransfRecebidas)
  NRW_PEER_FIELD(FSQLTransfCedidas)
  NRW_PEER_FIELD(FSQLSalarioMinimo)
  NRW_PEER_FIELD(FSQLMesesComFolha)
  NRW_PEER_FIELD(FQuebra)
  NRW_PEER_FIELD(FCriterio)
  NRW_PEER_FIELD(ADataInicial)
  NRW_PEER_FIELD(ADataFinal)
  NRW_PEER_FIELD(cdsPrincipal)
  NRW_PEER_FIELD(cdsFaixasSal)
  NRW_PEER_FIELD(cdsFaixasid)
  NRW_PEER_FIELD(cdsSexo)
  NRW_PEER_FIELD(cdsCustos)
  NRW_PEER_FIELD(cdsTransferencias)
  NRW_PEER_FIELD(cdsPartes)
  NRW_PEER_FIELD(FMesesComFolha)
#undef NRW_PEER_FIELD

  // What a run does before it aggregates: reads its parameters from the host report,
  // creates its tables and builds its statements.
  static void Preparar(TkvrIndicadores& r) {
    std::string empresa, estab, organ;
    r.LerParametros(empresa, estab, organ);
    r.CriarTabelasDaExecucao();
    r.MontarSQLs(empresa, estab, organ, r.ADataInicial, r.ADataFinal);
  }
  // And then aggregates every indicator, as a run does before it prints.
  static void Agregar(TkvrIndicadores& r) {
    Preparar(r);
    r.Agregar();
  }
};
