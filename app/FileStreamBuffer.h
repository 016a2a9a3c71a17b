// A stream buffer over a file descriptor that keeps the first write error instead of
// forgetting it: after one, nothing more is written, and Error and Close report it with
// its errno. Interrupted writes are resumed.
#pragma once

#include <array>
#include <streambuf>

namespace nrw::app {

class FileStreamBuffer final : public std::streambuf {
 public:
  enum class Ownership { Owned, Borrowed };

  // An owned descriptor is closed by Close or at the end; a borrowed one only flushed.
  explicit FileStreamBuffer(int fd, Ownership ownership = Ownership::Owned);
  ~FileStreamBuffer() override;
  FileStreamBuffer(const FileStreamBuffer&) = delete;
  FileStreamBuffer& operator=(const FileStreamBuffer&) = delete;

  // The errno of the first failed write, 0 when none failed.
  int Error() const { return error_; }

  // Writes what is buffered, syncs the file to disk when asked (where the kind of file
  // allows it) and closes an owned descriptor; the errno of the first failure, 0 when
  // all went well.
  int Close(bool syncToDisk);

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool WriteBuffered();

  int fd_;
  Ownership ownership_;
  int error_ = 0;
  std::array<char, 1 << 16> buffer_;
};

}  // namespace nrw::app
