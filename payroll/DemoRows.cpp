// Rows of the demo payroll. Dates go in as ISO text, an unknown date as NULL; money and
// hours as numbers with two decimals.
#include "payroll/DemoRows.h"

#include <string>

#include "payroll/Catalogue.h"
#include "payroll/PayrollTables.h"

namespace payroll {

namespace {

// Rows per INSERT of CalculoEvento, the table with most rows by far: one statement for many
// rows saves most of the per-statement work.
constexpr int kCalculoEventoRowsPerInsert = 50;

SqlValue Money(Cents cents) {
  return SqlValue::Hundredths(cents);
}

std::string PeriodDescription(Competence competence) {
  const int month = competence.Month();
  return std::string("Folha mensal ") + (month < 10 ? "0" : "") + std::to_string(month) + "/" +
         std::to_string(competence.Year());
}

}  // namespace

DemoRows::DemoRows(SqliteWriter& db)
    : empresa_(db.Prepare("INSERT INTO Empresa (CodigoEmpresa, NomeEmpresa) VALUES (?, ?)")),
      estab_(
          db.Prepare("INSERT INTO ESTAB (CodigoEmpresa, CodigoEstab, NomeEstab) VALUES (?, ?, ?)")),
      organograma_(db.Prepare("INSERT INTO Organograma (CodigoEmpresa, CodigoEstab, "
                              "ClassifOrgan, DescrOrgan) VALUES (?, ?, ?, ?)")),
      tipoContrato_(db.Prepare("INSERT INTO TipoContrato (CodigoTipoContr, DescrTipoContr, "
                               "ConstaCaged) VALUES (?, ?, ?)")),
      evento_(db.Prepare("INSERT INTO Evento (CodigoEvento, DescrEvento, CodigoEstrut, "
                         "CodigoProced) VALUES (?, ?, ?, ?)")),
      situacao_(db.Prepare("INSERT INTO Situacao (CodigoSit, DescrSit, TipoSit) VALUES (?, ?, ?)")),
      funcionario_(db.Prepare("INSERT INTO Funcionario (CodigoEmpresa, CodigoFuncContr, "
                              "NomeFunc, Sexo, DataNasc, DataAdm, DataDem, CodigoTipoContr) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")),
      funcLocal_(db.Prepare("INSERT INTO FuncLocal (CodigoEmpresa, CodigoFuncContr, "
                            "DataTransf, TipoTransf, CodigoEstab, ClassifOrgan) "
                            "VALUES (?, ?, ?, ?, ?, ?)")),
      afastamento_(db.Prepare("INSERT INTO Afastamento (CodigoEmpresa, CodigoFuncContr, "
                              "DataAfast, CodigoSit, DataTermino) VALUES (?, ?, ?, ?, ?)")),
      reciboFerias_(db.Prepare("INSERT INTO ReciboFerias (CodigoEmpresa, CodigoFuncContr, "
                               "DataInicial, DataInicialFerias, TipoRecibo) "
                               "VALUES (?, ?, ?, ?, ?)")),
      feriasEvento_(db.Prepare("INSERT INTO FeriasEvento (CodigoEmpresa, CodigoFuncContr, "
                               "DataInicial, DataInicialFerias, CodigoEvento, ValorEvento) "
                               "VALUES (?, ?, ?, ?, ?, ?)")),
      periodoCalculo_(db.Prepare("INSERT INTO PeriodoCalculo (CodigoEmpresa, "
                                 "CodigoPerCalculo, Compet, DescrPerCalculo) "
                                 "VALUES (?, ?, ?, ?)")),
      funcPerCalculo_(db.Prepare("INSERT INTO FuncPerCalculo (CodigoEmpresa, "
                                 "CodigoPerCalculo, CodigoFuncContr, DataLocal) "
                                 "VALUES (?, ?, ?, ?)")),
      calculoEvento_(db.PrepareBatch("CalculoEvento",
                                     "CodigoEmpresa, CodigoPerCalculo, CodigoFuncContr, "
                                     "CodigoEvento, ReferEvento, ValorEvento",
                                     6, kCalculoEventoRowsPerInsert)) {}

void DemoRows::WriteCatalogues() {
  for (const ContractTypeDefinition& type : ContractTypes())
    tipoContrato_.Run({type.code, type.description, type.constaCaged});
  for (const EventDefinition& event : Events())
    evento_.Run({event.code, event.description, event.structure, event.procedure});
  for (const SituationDefinition& situation : Situations())
    situacao_.Run({situation.code, situation.description, situation.type});
}

void DemoRows::WriteCompany(const DemoCompany& company) {
  empresa_.Run({company.code, company.profile.name});
  for (const DemoEstablishment& establishment : company.establishments)
    estab_.Run({company.code, establishment.code, establishment.name});
  for (const DemoEstablishment& establishment : company.establishments) {
    for (const DemoUnit& unit : establishment.units)
      organograma_.Run({company.code, establishment.code, unit.classification, unit.description});
  }
}

void DemoRows::WriteEmployee(const DemoCompany& company, const Employee& employee) {
  const int c = company.code;
  const int e = employee.code;
  const IsoText birth = employee.birth ? IsoDate(*employee.birth) : IsoText{};
  const IsoText admission = IsoDate(employee.admission);
  const IsoText dismissal = employee.dismissal ? IsoDate(*employee.dismissal) : IsoText{};
  funcionario_.Run({c, e, employee.name, employee.sex,
                    employee.birth ? SqlValue(birth.data()) : SqlValue(std::nullopt),
                    admission.data(),
                    employee.dismissal ? SqlValue(dismissal.data()) : SqlValue(std::nullopt),
                    employee.contractType});
  for (const Placement& placement : employee.placements) {
    const DemoEstablishment& establishment = company.establishments[placement.establishment];
    const IsoText date = IsoDate(placement.date);
    funcLocal_.Run({c, e, date.data(), placement.kind, establishment.code,
                    establishment.units[placement.unit].classification});
  }
  for (const Leave& leave : employee.leaves) {
    const IsoText start = IsoDate(leave.start);
    const IsoText end = leave.end ? IsoDate(*leave.end) : IsoText{};
    afastamento_.Run({c, e, start.data(), leave.situation,
                      leave.end ? SqlValue(end.data()) : SqlValue(std::nullopt)});
  }
  for (const HolidayReceipt& receipt : employee.holidays) {
    const IsoText acquisition = IsoDate(receipt.acquisitionStart);
    const IsoText start = IsoDate(receipt.start);
    reciboFerias_.Run({c, e, acquisition.data(), start.data(), receipt.kind});
    ComputeHolidayEvents(employee, receipt, events_);
    for (const EventValue& event : events_)
      feriasEvento_.Run({c, e, acquisition.data(), start.data(), event.event, Money(event.value)});
  }
}

void DemoRows::WritePayroll(const DemoCompany& company, const std::vector<Employee>& employees,
                            const DemoSpan& span, uint64_t seed) {
  const int c = company.code;
  for (Competence competence = span.first; competence.index <= span.last.index;
       ++competence.index) {
    const int period = competence.Year() * 100 + competence.Month();
    const IsoText compet = IsoDate(competence.First());
    periodoCalculo_.Run({c, period, compet.data(), PeriodDescription(competence)});
    bool minimumWageWritten = false;
    for (const Employee& employee : employees) {
      const Day lastDay = employee.LastDay(span.Horizon());
      if (employee.admission > competence.Last() || lastDay < competence.First())
        continue;
      const Placement& placement = employee.PlacementOn(std::min(lastDay, competence.Last()));
      const IsoText dataLocal = IsoDate(placement.date);
      funcPerCalculo_.Run({c, period, employee.code, dataLocal.data()});

      ComputePayslip(company, employee, competence, seed, events_);
      if (!minimumWageWritten) {
        EventValue wage{event::kSalarioMinimo, 0, MinimumWage(competence)};
        auto at = events_.begin();
        while (at != events_.end() && at->event < wage.event)
          ++at;
        events_.insert(at, wage);
        minimumWageWritten = true;
      }
      for (const EventValue& event : events_)
        calculoEvento_.Add({c, period, employee.code, event.event,
                            SqlValue::Hundredths(event.reference), Money(event.value)});
    }
  }
  calculoEvento_.Flush();
}

}  // namespace payroll
