#include "text/UFdOutput.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

namespace velmora {
namespace {

// Each output as a command's standard output may be: a pipe that is read, a
// device without space, a pipe whose reader went away. More is written than
// the buffer holds, so that the failure comes while writing, not only at the
// end; the process lives through the closed pipe.
TEST(FdOutput, TellsAClosedPipeFromAnOutputThatCannotTakeTheData) {
    struct Case {
        const char* name;
        int error;  // expected errno of the first failed write, 0 for none
        std::function<int(int& reader)> open;
    } cases[] = {
        {"a pipe that is read", 0,
         [](int& reader) {
             int fds[2];
             EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
             // Room for everything written, so that no reader thread is needed.
             fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
             reader = fds[0];
             return fds[1];
         }},
        {"no space", ENOSPC, [](int&) { return open("/dev/full", O_WRONLY | O_CLOEXEC); }},
        {"a closed pipe", EPIPE,
         [](int&) {
             int fds[2];
             EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
             close(fds[0]);
             return fds[1];
         }},
    };
    const std::string line(1000, 'x');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int reader = -1;
        int fd = c.open(reader);
        ASSERT_GE(fd, 0);
        {
            TFdOutput out(fd);
            for (int i = 0; i < 200 && out.Stream(); ++i) out.Stream() << line << '\n';
            EXPECT_EQ(out.Flush(), c.error == 0);
            EXPECT_EQ(out.Error(), c.error);
            EXPECT_EQ(out.PipeClosed(), c.error == EPIPE);
            EXPECT_EQ(static_cast<bool>(out.Stream()), c.error == 0);
        }
        close(fd);
        if (reader < 0) continue;
        std::string got;
        char chunk[65536];
        for (ssize_t n; (n = read(reader, chunk, sizeof chunk)) > 0;) got.append(chunk, n);
        close(reader);
        EXPECT_EQ(got.size(), 200 * (line.size() + 1));
    }
}

TEST(FdOutput, PutsBackWhatSigpipeDidBefore) {
    struct sigaction before {};
    sigaction(SIGPIPE, nullptr, &before);
    {
        TFdOutput out(STDOUT_FILENO);
        struct sigaction during {};
        sigaction(SIGPIPE, nullptr, &during);
        EXPECT_EQ(during.sa_handler, SIG_IGN);
    }
    struct sigaction after {};
    sigaction(SIGPIPE, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
}  // namespace velmora
