/*
 * Output through the stream fills a 64 KiB buffer that goes to the descriptor on overflow or
 * flush, and the errno of the first failed write is kept. SIGPIPE is ignored while the object
 * lives, so a closed pipe shows as EPIPE.
 */
#include "text/UFdOutput.h"

#include <unistd.h>

#include <cerrno>
#include <streambuf>
#include <vector>

namespace velmora {

class TFdOutput::TBuffer : public std::streambuf {
public:
    explicit TBuffer(int fd) : fd_(fd), data_(1 << 16) {
        setp(data_.data(), data_.data() + data_.size());
    }
    int Error() const { return error_; }

protected:
    int_type overflow(int_type c) override {
        // Returning eof on a failed write makes the ostream go bad.
        if (!WriteOut()) return traits_type::eof();
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
        return c;
    }
    int sync() override { return WriteOut() ? 0 : -1; }

private:
    // Writes the buffer whole; after a failure nothing more goes out.
    bool WriteOut() {
        const char* at = pbase();
        const char* end = pptr();
        // A write may take only part of the bytes, so it loops; EINTR retries, and any other error
        // stops it.
        while (error_ == 0 && at < end) {
            ssize_t n = ::write(fd_, at, static_cast<std::size_t>(end - at));
            if (n >= 0)
                at += n;
            else if (errno != EINTR)
                error_ = errno;
        }
        // The buffer is emptied even after a failure, so later output is dropped.
        setp(data_.data(), data_.data() + data_.size());
        return error_ == 0;
    }

    int fd_;
    std::vector<char> data_;
    int error_ = 0;
};

TFdOutput::TFdOutput(int fd) : buffer_(std::make_unique<TBuffer>(fd)), stream_(buffer_.get()) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // The old disposition is saved for the destructor to put back.
    sigaction(SIGPIPE, &ignore, &oldPipe_);
}

TFdOutput::~TFdOutput() {
    Flush();
    sigaction(SIGPIPE, &oldPipe_, nullptr);
}

bool TFdOutput::Flush() {
    stream_.flush();
    return buffer_->Error() == 0;
}

int TFdOutput::Error() const {
    return buffer_->Error();
}

bool TFdOutput::PipeClosed() const {
    return buffer_->Error() == EPIPE;
}

}  // namespace velmora
