#pragma once
// Fetches a URL into a local file, reporting progress to a monitor.
//
// Threads: Download runs on the caller's thread (in the window a worker thread,
// whose monitor hands its calls over to the window thread); Stop may be called
// from any thread and ends the transfer at its next progress event.
//
// Redirects are followed; HTTPS verifies the server's certificate and offers
// TLS 1.2 and newer only. The body goes to a temporary file beside the target
// and replaces the target only when the transfer succeeded, so a failed or
// stopped download never leaves a truncated file in its place and memory stays
// bounded whatever the size.

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace velmora {

class TProgressMonitor;

class TDownloadError : public std::runtime_error {
public:
    enum class TKind { Failed, Stopped };
    explicit TDownloadError(const std::string& message, TKind kind = TKind::Failed)
        : std::runtime_error(message), Kind(kind) {}
    // A stop asked for, not a failure: the caller need not show it.
    bool Stopped() const { return Kind == TKind::Stopped; }
    TKind Kind;
};

class TFileDownloader {
public:
    static constexpr const char* kUserAgent =
        "\tMozilla/5.0 (Windows NT 10.0; Win64; x64; rv:60.0) Gecko/20100101 Firefox/60.0";

    TFileDownloader() = default;
    TFileDownloader(const TFileDownloader&) = delete;
    TFileDownloader& operator=(const TFileDownloader&) = delete;

    // Not owned; must outlive Download. May be null.
    void SetMonitor(TProgressMonitor* monitor) { monitor_ = monitor; }

    // Fetches url into fileName. Throws TDownloadError with the transfer's
    // message (after showing "Download Failed."), or "Download Stopped." when
    // Stop was called.
    void Download(const std::string& url, const std::string& fileName);
    // Ends a running transfer; from any thread, or from the monitor's calls.
    void Stop() { stopped_ = true; }

    // The position shown for a transfer of unknown length after `counter`:
    // back to 80 above 90, then 5 more.
    static int NextUnknownLengthPosition(int counter);

private:
    friend struct TDownloadCallbacks;

    TProgressMonitor* monitor_ = nullptr;
    std::atomic<bool> stopped_{false};
    int counter_ = 0;
};

}  // namespace velmora
