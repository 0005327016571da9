// Throughput of the text reading path on a real file.
//   bench_text count FILE   line count (TTxtFileLineCounter) and its time
//   bench_text read FILE    every line through TBlockTextReader, with MB/s
//   bench_text view FILE    the same through CurrentLineView (no copy of a line)
// The encoding is the file's detected one, as the loaders use it.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "text/UBlockTextReader.h"
#include "text/UCharsetUtil.h"
#include "text/UFileUtil.h"
#include "text/UTxtFileLineCounter.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int Count(const std::string& path) {
    auto start = Clock::now();
    std::int64_t lines = velmora::CountLines(path);
    double seconds = SecondsSince(start);
    std::printf("lines %lld seconds %.4f\n", static_cast<long long>(lines), seconds);
    return 0;
}

int Read(const std::string& path, bool view) {
    auto start = Clock::now();
    velmora::TBlockTextReader reader;
    reader.Open(path);
    reader.SetEncodingName(velmora::DetectEncoding(path));
    std::int64_t lines = 0;
    std::uint64_t chars = 0;  // keeps the lines from being optimised away
    while (reader.HasNext()) {
        reader.ReadLine();
        chars += view ? reader.CurrentLineView().size() : reader.CurrentLine().size();
        ++lines;
    }
    double seconds = SecondsSince(start);
    double megabytes = static_cast<double>(velmora::GetFileSize(path)) / 1e6;
    std::printf("lines %lld chars %llu seconds %.4f MB/s %.0f\n", static_cast<long long>(lines),
                static_cast<unsigned long long>(chars), seconds, megabytes / seconds);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc == 3 ? argv[1] : "";
    if (mode != "count" && mode != "read" && mode != "view") {
        std::fprintf(stderr, "usage: bench_text count|read|view FILE\n");
        return 2;
    }
    try {
        return mode == "count" ? Count(argv[2]) : Read(argv[2], mode == "view");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_text: %s\n", e.what());
        return 1;
    }
}
