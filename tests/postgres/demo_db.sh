#!/usr/bin/env bash
# `nrw demo-db --db postgresql://...` as the owner of a database who is not a superuser: the
# same rows as the SQLite demo of the same options, a database holding other tables refused
# unless forced (and those tables kept when forced), the payroll tables themselves refused
# unless forced and replaced when forced; every key and index of the schema under its name;
# statistics gathered for the payroll tables and for no other; no warning printed.
# shellcheck source=tests/postgres/common.sh
source "$(dirname "$0")/common.sh"

own_database nrw_demo "loader_$$"
psql "$uri" -qc "create table other (keep text); insert into other values ('mine')"

span=(--employees 60 --companies 2 --from 2024-10 --to 2025-03)
demo=("${span[@]}" --seed 11)
status=0
"$nrw" demo-db --db "$uri" "${demo[@]}" 2>"$scratch/err.txt" || status=$?
[ "$status" = 2 ] || fail "a database with other tables: status $status, expected 2"
grep -q "outras tabelas (other)" "$scratch/err.txt" || fail "unclear refusal: $(cat "$scratch/err.txt")"
[ "$(psql "$uri" -Atc "select count(*) from information_schema.tables where table_schema = 'public'")" = 1 ] ||
  fail "the refused load created tables"

"$nrw" demo-db --db "$uri" --force "${span[@]}" --seed 5 2>"$scratch/err.txt"
[ ! -s "$scratch/err.txt" ] || fail "the load printed: $(head -5 "$scratch/err.txt")"
[ "$(psql "$uri" -Atc 'select keep from other')" = mine ] || fail "--force touched another table"
first_load=$(psql "$uri" -Atc 'select count(*), sum(ValorEvento) from CalculoEvento')

status=0
"$nrw" demo-db --db "$uri" "${demo[@]}" 2>"$scratch/err.txt" || status=$?
[ "$status" = 2 ] || fail "a database with the payroll tables: status $status, expected 2"
grep -q "tabelas da folha" "$scratch/err.txt" || fail "unclear refusal: $(cat "$scratch/err.txt")"

# On a terminal the load shows its progress up to the end.
script -qec "'$nrw' demo-db --db '$uri' --force ${demo[*]}" "$scratch/terminal.txt" >/dev/null ||
  fail "the reload on a terminal failed: $(tail -c 300 "$scratch/terminal.txt")"
grep -q '] 100% ' "$scratch/terminal.txt" || fail "no progress shown: $(tail -c 300 "$scratch/terminal.txt")"
! grep -qi 'warning' "$scratch/terminal.txt" || fail "the reload warned: $(grep -i warning "$scratch/terminal.txt" | head -3)"
[ "$(psql "$uri" -Atc 'select count(*), sum(ValorEvento) from CalculoEvento')" != "$first_load" ] ||
  fail "--force did not replace the payroll tables"

"$nrw" demo-db -o "$scratch/demo.db" "${demo[@]}"
# Every table: its row count, and the totals of its money columns to the cent.
checks=(
  "select count(*) from Empresa"
  "select count(*) from ESTAB"
  "select count(*) from Organograma"
  "select count(*) from TipoContrato"
  "select count(*), sum(CodigoFuncContr), count(DataNasc), count(DataDem), min(DataAdm) from Funcionario"
  "select count(*), max(DataTransf), count(distinct ClassifOrgan) from FuncLocal"
  "select count(*), min(Compet), max(Compet) from PeriodoCalculo"
  "select count(*), max(DataLocal) from FuncPerCalculo"
  "select count(*) from Evento"
  "select count(*), cast(round(sum(ValorEvento) * 100) as bigint), cast(round(sum(ReferEvento) * 100) as bigint) from CalculoEvento"
  "select count(*), max(DataInicialFerias) from ReciboFerias"
  "select count(*), cast(round(sum(ValorEvento) * 100) as bigint) from FeriasEvento"
  "select count(*) from Situacao"
  "select count(*), count(DataTermino), max(DataAfast) from Afastamento"
)
for check in "${checks[@]}"; do
  on_sqlite=$(sqlite3 -separator '|' "$scratch/demo.db" "$check")
  on_pg=$(psql "$uri" -Atc "$check")
  [ "$on_sqlite" = "$on_pg" ] || fail "$check: SQLite $on_sqlite, PostgreSQL $on_pg"
done

# The keys and indexes of the schema, each under its name, on the table it belongs to.
expected_keys=$(sqlite3 "$scratch/demo.db" "select lower(m.name) || ' p ' || lower(m.name) || '_pkey'
  from sqlite_master m where m.type = 'table' and m.sql like '%PRIMARY KEY%'
  union all select distinct lower(m.name) || ' f ' || lower(m.name) || '_' || lower(f.\"table\") || '_fkey'
  from sqlite_master m, pragma_foreign_key_list(m.name) f where m.type = 'table'
  order by 1")
keys=$(psql "$uri" -Atc "select c.conrelid::regclass::text || ' ' || c.contype::text || ' ' || c.conname
  from pg_constraint c join pg_namespace n on n.oid = c.connamespace
  where n.nspname = 'public' and c.convalidated order by 1" | tr '|' ' ')
[ "$keys" = "$expected_keys" ] || fail "keys: $(diff <(echo "$expected_keys") <(echo "$keys"))"
expected_indexes=$(sqlite3 "$scratch/demo.db" "select lower(tbl_name) || ' ' || lower(name)
  from sqlite_master where type = 'index' and sql is not null order by 1")
indexes=$(psql "$uri" -Atc "select tablename || ' ' || indexname from pg_indexes
  where schemaname = 'public' and indexname not like '%_pkey' order by 1")
[ "$indexes" = "$expected_indexes" ] || fail "indexes: $(diff <(echo "$expected_indexes") <(echo "$indexes"))"
[ "$(psql "$uri" -Atc "select count(*) from pg_class where relname like 'nrw_load%'")" = 0 ] ||
  fail "the load left tables of its own"

# Statistics: every payroll table analysed by the load, the other table not.
analysed=$(psql "$uri" -Atc "select count(*) from pg_stat_user_tables
  where schemaname = 'public' and relname <> 'other' and last_analyze is not null")
[ "$analysed" = 14 ] || fail "$analysed payroll tables analysed, expected 14"
[ -z "$(psql "$uri" -Atc "select last_analyze from pg_stat_user_tables where relname = 'other'")" ] ||
  fail "the load analysed a table that is not its own"
echo "demo-db on PostgreSQL: ${#checks[@]} tables equal to SQLite's; keys, indexes and statistics;" \
  "refusals and --force as expected"
