// Checked writes to a file descriptor.
#include "app/FileStreamBuffer.h"

#include <unistd.h>

#include <cerrno>

namespace nrw::app {

// Gathers output in a fixed array and passes it to write(2) when the array fills, on a flush, or
// at Close. All these paths go through WriteBuffered, which shares error_ with Close. An owned
// buffer destroyed without Close drops what is still buffered.
FileStreamBuffer::FileStreamBuffer(int fd, Ownership ownership) : fd_(fd), ownership_(ownership) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

FileStreamBuffer::~FileStreamBuffer() {
  if (ownership_ == Ownership::Borrowed)
    WriteBuffered();
  else if (fd_ >= 0)
    ::close(fd_);
}

int FileStreamBuffer::Close(bool syncToDisk) {
  WriteBuffered();
  // EINVAL: a device, FIFO or socket has nothing to sync.
  if (error_ == 0 && syncToDisk && ::fsync(fd_) != 0 && errno != EINVAL)
    error_ = errno;
  if (ownership_ == Ownership::Owned && fd_ >= 0) {
    if (::close(fd_) != 0 && error_ == 0)
      error_ = errno;
    // Keeps a second Close or the destructor from closing a descriptor number that may since have
    // been reused.
    fd_ = -1;
  }
  return error_;
}

FileStreamBuffer::int_type FileStreamBuffer::overflow(int_type c) {
  if (!WriteBuffered())
    return traits_type::eof();
  // The array has just been emptied, so c fits.
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int FileStreamBuffer::sync() {
  return WriteBuffered() ? 0 : -1;
}

bool FileStreamBuffer::WriteBuffered() {
  const char* data = pbase();
  size_t size = static_cast<size_t>(pptr() - pbase());
  while (error_ == 0 && size > 0 && fd_ >= 0) {
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0) {
      if (errno != EINTR)
        error_ = errno;
      continue;
    }
    // write may take fewer bytes than asked; the loop sends the rest.
    data += written;
    size -= static_cast<size_t>(written);
  }
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return error_ == 0;
}

}  // namespace nrw::app
