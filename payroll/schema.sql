-- Payroll schema read by the report (the host application's tables, as far as the report and
-- its demo database need them). Dates are ISO text 'YYYY-MM-DD' (SQLite) or DATE
-- (PostgreSQL); an empty date is NULL. Money and hours are NUMERIC(15,2). Standard types and
-- syntax only, so the same text creates the tables on PostgreSQL. docs/schema.md describes
-- every table, key and code.

CREATE TABLE Empresa (
  CodigoEmpresa   INTEGER     NOT NULL,
  NomeEmpresa     VARCHAR(60) NOT NULL,
  PRIMARY KEY (CodigoEmpresa)
);

CREATE TABLE ESTAB (
  CodigoEmpresa   INTEGER     NOT NULL REFERENCES Empresa (CodigoEmpresa),
  CodigoEstab     INTEGER     NOT NULL,
  NomeEstab       VARCHAR(60) NOT NULL,
  PRIMARY KEY (CodigoEmpresa, CodigoEstab)
);

CREATE TABLE Organograma (
  CodigoEmpresa   INTEGER     NOT NULL,
  CodigoEstab     INTEGER     NOT NULL,
  ClassifOrgan    VARCHAR(25) NOT NULL,
  DescrOrgan      VARCHAR(60) NOT NULL,
  PRIMARY KEY (CodigoEmpresa, CodigoEstab, ClassifOrgan),
  FOREIGN KEY (CodigoEmpresa, CodigoEstab) REFERENCES ESTAB (CodigoEmpresa, CodigoEstab)
);

CREATE TABLE TipoContrato (
  CodigoTipoContr INTEGER     NOT NULL,
  DescrTipoContr  VARCHAR(60) NOT NULL,
  ConstaCaged     INTEGER     NOT NULL,
  PRIMARY KEY (CodigoTipoContr)
);

CREATE TABLE Funcionario (
  CodigoEmpresa   INTEGER     NOT NULL REFERENCES Empresa (CodigoEmpresa),
  CodigoFuncContr INTEGER     NOT NULL,
  NomeFunc        VARCHAR(70) NOT NULL,
  Sexo            INTEGER,
  DataNasc        DATE,
  DataAdm         DATE        NOT NULL,
  DataDem         DATE,
  CodigoTipoContr INTEGER     NOT NULL REFERENCES TipoContrato (CodigoTipoContr),
  PRIMARY KEY (CodigoEmpresa, CodigoFuncContr)
);

CREATE TABLE FuncLocal (
  CodigoEmpresa   INTEGER     NOT NULL,
  CodigoFuncContr INTEGER     NOT NULL,
  DataTransf      DATE        NOT NULL,
  TipoTransf      INTEGER     NOT NULL,
  CodigoEstab     INTEGER     NOT NULL,
  ClassifOrgan    VARCHAR(25) NOT NULL,
  PRIMARY KEY (CodigoEmpresa, CodigoFuncContr, DataTransf),
  FOREIGN KEY (CodigoEmpresa, CodigoFuncContr) REFERENCES Funcionario (CodigoEmpresa, CodigoFuncContr),
  FOREIGN KEY (CodigoEmpresa, CodigoEstab, ClassifOrgan)
    REFERENCES Organograma (CodigoEmpresa, CodigoEstab, ClassifOrgan)
);

CREATE TABLE PeriodoCalculo (
  CodigoEmpresa    INTEGER     NOT NULL REFERENCES Empresa (CodigoEmpresa),
  CodigoPerCalculo INTEGER     NOT NULL,
  Compet           DATE        NOT NULL,
  DescrPerCalculo  VARCHAR(60) NOT NULL,
  PRIMARY KEY (CodigoEmpresa, CodigoPerCalculo)
);

CREATE TABLE FuncPerCalculo (
  CodigoEmpresa    INTEGER NOT NULL,
  CodigoPerCalculo INTEGER NOT NULL,
  CodigoFuncContr  INTEGER NOT NULL,
  DataLocal        DATE    NOT NULL,
  PRIMARY KEY (CodigoEmpresa, CodigoPerCalculo, CodigoFuncContr),
  FOREIGN KEY (CodigoEmpresa, CodigoPerCalculo) REFERENCES PeriodoCalculo (CodigoEmpresa, CodigoPerCalculo),
  FOREIGN KEY (CodigoEmpresa, CodigoFuncContr, DataLocal)
    REFERENCES FuncLocal (CodigoEmpresa, CodigoFuncContr, DataTransf)
);

CREATE TABLE Evento (
  CodigoEvento    INTEGER     NOT NULL,
  DescrEvento     VARCHAR(60) NOT NULL,
  CodigoEstrut    VARCHAR(20) NOT NULL,
  CodigoProced    INTEGER     NOT NULL,
  PRIMARY KEY (CodigoEvento)
);

CREATE TABLE CalculoEvento (
  CodigoEmpresa    INTEGER       NOT NULL,
  CodigoPerCalculo INTEGER       NOT NULL,
  CodigoFuncContr  INTEGER       NOT NULL,
  CodigoEvento     INTEGER       NOT NULL REFERENCES Evento (CodigoEvento),
  ReferEvento      NUMERIC(15,2) NOT NULL,
  ValorEvento      NUMERIC(15,2) NOT NULL,
  PRIMARY KEY (CodigoEmpresa, CodigoPerCalculo, CodigoFuncContr, CodigoEvento),
  FOREIGN KEY (CodigoEmpresa, CodigoPerCalculo, CodigoFuncContr)
    REFERENCES FuncPerCalculo (CodigoEmpresa, CodigoPerCalculo, CodigoFuncContr)
);

CREATE TABLE ReciboFerias (
  CodigoEmpresa     INTEGER NOT NULL,
  CodigoFuncContr   INTEGER NOT NULL,
  DataInicial       DATE    NOT NULL,
  DataInicialFerias DATE    NOT NULL,
  TipoRecibo        INTEGER NOT NULL,
  PRIMARY KEY (CodigoEmpresa, CodigoFuncContr, DataInicial, DataInicialFerias),
  FOREIGN KEY (CodigoEmpresa, CodigoFuncContr) REFERENCES Funcionario (CodigoEmpresa, CodigoFuncContr)
);

CREATE TABLE FeriasEvento (
  CodigoEmpresa     INTEGER       NOT NULL,
  CodigoFuncContr   INTEGER       NOT NULL,
  DataInicial       DATE          NOT NULL,
  DataInicialFerias DATE          NOT NULL,
  CodigoEvento      INTEGER       NOT NULL REFERENCES Evento (CodigoEvento),
  ValorEvento       NUMERIC(15,2) NOT NULL,
  PRIMARY KEY (CodigoEmpresa, CodigoFuncContr, DataInicial, DataInicialFerias, CodigoEvento),
  FOREIGN KEY (CodigoEmpresa, CodigoFuncContr, DataInicial, DataInicialFerias)
    REFERENCES ReciboFerias (CodigoEmpresa, CodigoFuncContr, DataInicial, DataInicialFerias)
);

CREATE TABLE Situacao (
  CodigoSit       INTEGER     NOT NULL,
  DescrSit        VARCHAR(60) NOT NULL,
  TipoSit         VARCHAR(2)  NOT NULL,
  PRIMARY KEY (CodigoSit)
);

CREATE TABLE Afastamento (
  CodigoEmpresa   INTEGER NOT NULL,
  CodigoFuncContr INTEGER NOT NULL,
  DataAfast       DATE    NOT NULL,
  CodigoSit       INTEGER NOT NULL REFERENCES Situacao (CodigoSit),
  DataTermino     DATE,
  PRIMARY KEY (CodigoEmpresa, CodigoFuncContr, DataAfast),
  FOREIGN KEY (CodigoEmpresa, CodigoFuncContr) REFERENCES Funcionario (CodigoEmpresa, CodigoFuncContr)
);

-- Indexes, created by the demo generator after the rows are loaded. The primary keys
-- already answer the correlated "latest location row before a date" subqueries
-- (CodigoEmpresa, CodigoFuncContr, DataTransf < ...); the indexes below cover the columns
-- each statement reads, so that the joins never visit the table rows.
CREATE INDEX FuncLocal_Latest ON FuncLocal
  (CodigoEmpresa, CodigoFuncContr, DataTransf, CodigoEstab, ClassifOrgan, TipoTransf);
-- The day headcounts: the latest location row of transfer kind 1 after a date.
CREATE INDEX FuncLocal_Tipo ON FuncLocal
  (CodigoEmpresa, CodigoFuncContr, TipoTransf, DataTransf);
CREATE INDEX FuncPerCalculo_Local ON FuncPerCalculo
  (CodigoEmpresa, CodigoPerCalculo, CodigoFuncContr, DataLocal);
-- The calculation periods of a span of competences: statements restricted to some months
-- start from their periods instead of walking every event of the event index.
CREATE INDEX PeriodoCalculo_Compet ON PeriodoCalculo
  (Compet, CodigoEmpresa, CodigoPerCalculo);
CREATE INDEX CalculoEvento_Evento ON CalculoEvento
  (CodigoEvento, CodigoEmpresa, CodigoPerCalculo, CodigoFuncContr, ValorEvento, ReferEvento);
