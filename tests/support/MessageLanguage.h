// The program's messages in one language for as long as this object lives, from the
// catalogues of the build (English again at its end, as in a test that sets none).
#pragma once

#include <string>

#include "nrw/Messages.h"

namespace nrwtest {

class MessageLanguage {
 public:
  explicit MessageLanguage(const std::string& tag) {
    nrw::SetMessageCatalogueFolder(NRW_BIN_DIR "/locale");
    nrw::SetMessageLanguage(tag);
  }
  ~MessageLanguage() { nrw::SetMessageLanguage("en"); }
  MessageLanguage(const MessageLanguage&) = delete;
  MessageLanguage& operator=(const MessageLanguage&) = delete;
};

}  // namespace nrwtest
