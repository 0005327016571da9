#pragma once
// A file descriptor (standard output) as a std::ostream that keeps why a write
// failed: a closed pipe (the reader has what it wanted, as `| head -1`) is told
// apart from an output that cannot take the data (no space, an I/O error).
// std::cout keeps only a failbit, and a closed pipe ends the process with
// SIGPIPE before the program hears of it.

#include <signal.h>

#include <memory>
#include <ostream>

namespace velmora {

class TFdOutput {
public:
    // Writes to `fd` (not owned; it must stay open while the object lives).
    // While it lives, SIGPIPE is ignored: a closed pipe fails the write with
    // EPIPE instead of ending the process.
    explicit TFdOutput(int fd);
    // Flushes; the disposition of SIGPIPE is put back.
    ~TFdOutput();
    TFdOutput(const TFdOutput&) = delete;
    TFdOutput& operator=(const TFdOutput&) = delete;

    // Goes bad at the first failed write; nothing is written after it.
    std::ostream& Stream() { return stream_; }
    // Writes what is buffered. False when a write failed, now or before.
    bool Flush();
    // The errno of the first failed write; 0 while none failed.
    int Error() const;
    // The reader of the pipe went away.
    bool PipeClosed() const;

private:
    class TBuffer;
    std::unique_ptr<TBuffer> buffer_;
    std::ostream stream_;
    struct sigaction oldPipe_ {};
};

}  // namespace velmora
