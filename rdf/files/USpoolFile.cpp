/*
 * Spools values through out_ into a temporary file and reads them back through in_. Writes append
 * to out_ until it would pass kBuffer, reads copy from in_ until it runs short, and Rewind is the
 * switch between the two.
 */
#include "rdf/files/USpoolFile.h"

#include <cstring>
#include <stdexcept>

namespace velmora {

namespace {

[[noreturn]] void Fail() {
    throw std::runtime_error("Cannot use a temporary file: the disk may be full");
}

}  // namespace

TSpoolFile::TSpoolFile() {
    Reset();
}

void TSpoolFile::Reset() {
    // Replacing the handle closes the previous file, which the C library then deletes.
    file_.reset(std::tmpfile());
    if (!file_) Fail();
    out_.clear();
    out_.reserve(kBuffer);
    in_.clear();
    inPos_ = 0;
}

void TSpoolFile::WriteBuffer() {
    if (!out_.empty() && std::fwrite(out_.data(), 1, out_.size(), file_.get()) != out_.size())
        Fail();
    out_.clear();
}

void TSpoolFile::PutLarge(const void* data, std::size_t size) {
    // Buffered bytes go out first so the file keeps the order of the calls.
    WriteBuffer();
    // A chunk larger than the buffer is written straight through; a smaller one starts a fresh
    // buffer.
    if (size > kBuffer) {
        if (std::fwrite(data, 1, size, file_.get()) != size) Fail();
        return;
    }
    const char* bytes = static_cast<const char*>(data);
    out_.insert(out_.end(), bytes, bytes + size);
}

void TSpoolFile::Rewind() {
    WriteBuffer();
    // The C library requires a flush or seek between writing and reading the same stream; clearing
    // in_ makes the next Get read from the file.
    if (std::fflush(file_.get()) != 0 || std::fseek(file_.get(), 0, SEEK_SET) != 0) Fail();
    in_.clear();
    inPos_ = 0;
}

void TSpoolFile::GetAcrossBuffers(void* data, std::size_t size) {
    char* to = static_cast<char*>(data);
    while (size > 0) {
        if (inPos_ == in_.size()) {
            in_.resize(kBuffer);
            std::size_t n = std::fread(in_.data(), 1, kBuffer, file_.get());
            in_.resize(n);
            inPos_ = 0;
            // An empty read means a value was asked for past the end of what was written.
            if (n == 0) Fail();
        }
        std::size_t take = std::min(size, in_.size() - inPos_);
        std::memcpy(to, in_.data() + inPos_, take);
        inPos_ += take;
        to += take;
        size -= take;
    }
}

}  // namespace velmora
