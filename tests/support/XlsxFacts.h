// What a workbook holds, read back from its bytes with libzip and libxml2: the same facts,
// in the same JSON shape, that tests/host/render/xlsx_facts.py prints from openpyxl, so one
// set of tests checks the workbook through either reader. Per sheet: its name, the frozen
// pane's top left cell, whether outline summaries sit below, the tables (name, range,
// filter, column names), every row that has a cell or an outline level ({"row", "level",
// "cells": [[column, type, value, number format, bold], ...]}) and the column widths by
// letter; the document's title, creator and creation time. A formula cell holds its cached
// value (empty text for a formula whose value is text and empty) and a sixth element, the
// formula ("=SUM(B9:D9)").
//
// Types are openpyxl's: "s" text, "n" number, "d" a number whose format shows a date (its
// value then the ISO date and time), "b" a truth value.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace nrwtest {

// Raises std::runtime_error when the bytes are not a workbook it can read.
nlohmann::json ReadXlsxFacts(const std::string& bytes);

}  // namespace nrwtest
