// What a reader finds in a PDF, read back from its bytes with poppler: each page's text in
// reading order, and the document's information entries.
#pragma once

#include <string>
#include <vector>

namespace nrwtest {

struct PdfText {
  std::vector<std::string> pages;  // UTF-8, one entry per page
  std::string title, author, creator;
};

// Raises std::runtime_error when the bytes are not a PDF poppler can open.
PdfText ReadPdfText(const std::string& bytes);

}  // namespace nrwtest
