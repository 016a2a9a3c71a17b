// Reading a PDF through poppler's C++ interface.
#include "support/PdfText.h"

#include <poppler-document.h>
#include <poppler-page.h>

#include <memory>
#include <stdexcept>

namespace nrwtest {
namespace {

std::string Utf8(const poppler::ustring& text) {
  const poppler::byte_array bytes = text.to_utf8();
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// The document reads from `bytes` without taking a copy, so the buffer has to outlive it; here
// both last for this call.
PdfText ReadPdfText(const std::string& bytes) {
  const std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
  if (!document)
    throw std::runtime_error("not a PDF poppler can open");
  PdfText text;
  for (int index = 0; index < document->pages(); ++index) {
    const std::unique_ptr<poppler::page> page(document->create_page(index));
    // An empty rectangle stands for the whole page. A page that poppler cannot create adds an
    // empty string, so that pages[n] still belongs to page n + 1 of the document.
    text.pages.push_back(page ? Utf8(page->text(poppler::rectf(), poppler::page::physical_layout))
                              : std::string());
  }
  text.title = Utf8(document->info_key("Title"));
  text.author = Utf8(document->info_key("Author"));
  text.creator = Utf8(document->info_key("Creator"));
  return text;
}

}  // namespace nrwtest
