/*
 * Downloads a URL with libcurl into a temporary file beside the target, then renames it over the
 * target. TDownloadCallbacks is the per-transfer state handed to curl's header, write and progress
 * callbacks. Header lines record the expected length, the first body write fixes the monitor's
 * scale, and each write reports progress. Stop sets an atomic flag that the write and progress
 * callbacks turn into an abort. Every failure removes the temporary file and ends in
 * TDownloadError.
 */
#include "rdf/files/UFileDownloader.h"

#include <curl/curl.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "engine/report/UProgressMonitor.h"
#include "text/UStringUtil.h"

namespace velmora {

namespace {

struct CurlCleanup {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

void GlobalInit() {
    // A function-local static is initialised once even with concurrent callers; the result is not
    // checked.
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

std::string TrimmedHeaderValue(const std::string& line, std::size_t colon) {
    // Skips blanks and tabs after the colon and strips trailing CR, LF and spaces:
    // "Content-Length:  1234\r\n" gives "1234".
    std::size_t b = colon + 1, e = line.size();
    while (b < e && (line[b] == ' ' || line[b] == '\t')) ++b;
    while (e > b && (line[e - 1] == '\r' || line[e - 1] == '\n' || line[e - 1] == ' ')) --e;
    return line.substr(b, e - b);
}

}  // namespace

struct TDownloadCallbacks {
    TFileDownloader* self;
    std::FILE* out;
    std::int64_t contentLength = -1;
    bool chunked = false;
    bool started = false;
    bool lengthKnown = false;
    std::int64_t max = 100;
    std::int64_t received = 0;
    bool writeFailed = false;

    void Event() {
        if (TProgressMonitor* m = self->monitor_) {
            if (lengthKnown) {
                m->Progress(received);
            } else {
                self->counter_ = TFileDownloader::NextUnknownLengthPosition(self->counter_);
                m->Progress(self->counter_);
            }
        }
    }

    static std::size_t Header(char* data, std::size_t size, std::size_t n, void* user) {
        auto* cb = static_cast<TDownloadCallbacks*>(user);
        std::string line(data, size * n);
        // Each response after a redirect sends a new header block, so only the final response's
        // length and encoding are in place when the body starts.
        if (line.rfind("HTTP/", 0) == 0) {  // a new response (after a redirect)
            cb->contentLength = -1;
            cb->chunked = false;
        } else if (std::size_t colon = line.find(':'); colon != std::string::npos) {
            std::string name = LowerText(line.substr(0, colon));
            std::string value = TrimmedHeaderValue(line, colon);
            if (name == "content-length") {
                // atoll yields 0 for text that is not a number, which leaves the length unknown.
                cb->contentLength = std::atoll(value.c_str());
            } else if (name == "transfer-encoding") {
                cb->chunked = LowerText(value).find("chunked") != std::string::npos;
            }
        }
        return size * n;
    }

    static std::size_t Write(char* data, std::size_t size, std::size_t n, void* user) {
        auto* cb = static_cast<TDownloadCallbacks*>(user);
        // Returning fewer bytes than offered makes curl abort the transfer with a write error.
        if (cb->self->stopped_) return 0;
        if (!cb->started) {
            cb->started = true;
            // Decided once at the first body bytes: a chunked or unsized body is shown on a 0 to
            // 100 scale with cycling positions instead of byte counts.
            cb->lengthKnown = !cb->chunked && cb->contentLength > 0;
            cb->max = cb->lengthKnown ? cb->contentLength : 100;
            if (TProgressMonitor* m = cb->self->monitor_) {
                m->StartTick = m->Now();
                m->SetMax(cb->max);
            }
        }
        std::size_t bytes = size * n;
        // A short write is flagged so the error names the file rather than curl's write error.
        if (std::fwrite(data, 1, bytes, cb->out) != bytes) {
            cb->writeFailed = true;
            return 0;
        }
        cb->received += static_cast<std::int64_t>(bytes);
        cb->Event();
        return bytes;
    }

    static int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto* cb = static_cast<TDownloadCallbacks*>(user);
        // A nonzero return aborts the transfer even while no body data arrives.
        return cb->self->stopped_ ? 1 : 0;
    }
};

// Positions cycle: 85 gives 90, 90 gives 95, 95 falls back to 80 and gives 85.
int TFileDownloader::NextUnknownLengthPosition(int counter) {
    if (counter > 90) counter = 80;
    return counter + 5;
}

void TFileDownloader::Download(const std::string& url, const std::string& fileName) {
    stopped_ = false;
    counter_ = 0;
    if (monitor_) {
        monitor_->Reset();
        monitor_->StartTick = monitor_->Now();
    }
    GlobalInit();

    // The process id keeps temporary files of concurrent processes apart.
    std::string tmpName = fileName + ".part" + std::to_string(::getpid());
    std::string error;
    bool ok = false;
    {
        // This scope closes the file before the rename below.
        std::unique_ptr<std::FILE, FileCloser> out(std::fopen(tmpName.c_str(), "wb"));
        if (!out) {
            error = "Cannot create file \"" + tmpName + "\"";
        } else {
            std::unique_ptr<CURL, CurlCleanup> curl(curl_easy_init());
            // cb must outlive curl_easy_perform, since its address is the user data of all three
            // callbacks.
            TDownloadCallbacks cb{this, out.get()};
            char errorBuffer[CURL_ERROR_SIZE] = {0};
            CURL* c = curl.get();
            curl_easy_setopt(c, CURLOPT_URL, url.c_str());
            curl_easy_setopt(c, CURLOPT_USERAGENT, kUserAgent);
            curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(c, CURLOPT_MAXREDIRS, 20L);
            curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
            curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
            // HTTP error statuses fail the transfer instead of saving an error page.
            curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
            // Avoids signals for timeouts, which matters when running on a worker thread.
            curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
            curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
            curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &TDownloadCallbacks::Header);
            curl_easy_setopt(c, CURLOPT_HEADERDATA, &cb);
            curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &TDownloadCallbacks::Write);
            curl_easy_setopt(c, CURLOPT_WRITEDATA, &cb);
            // Progress callbacks are only called when this is 0, and the stop check depends on
            // them.
            curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &TDownloadCallbacks::Progress);
            curl_easy_setopt(c, CURLOPT_XFERINFODATA, &cb);
            CURLcode rc = curl_easy_perform(c);
            // fflush catches buffered data that could not be written.
            if (rc == CURLE_OK && std::fflush(out.get()) == 0) {
                ok = true;
                if (monitor_) monitor_->Finish(cb.max);
            } else if (!stopped_) {
                // A stop needs no message; otherwise a write failure wins over curl's detailed
                // buffer, which wins over the generic text for rc.
                error = cb.writeFailed ? "Cannot write file \"" + tmpName + "\""
                                       : (errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc));
            }
        }
    }
    // rename replaces an existing target in one step.
    if (ok && std::rename(tmpName.c_str(), fileName.c_str()) != 0) {
        ok = false;
        error = "Cannot replace file \"" + fileName + "\"";
    }
    if (ok) {
        if (monitor_) monitor_->ShowInfo("Download Complete.");
        return;
    }
    // Also reached when the rename failed, so the temporary file never remains.
    std::remove(tmpName.c_str());
    if (monitor_) monitor_->Progress(0);
    if (stopped_) {
        if (monitor_) monitor_->ShowInfo("Download Stopped.");
        throw TDownloadError("Download Stopped.", TDownloadError::TKind::Stopped);
    }
    if (monitor_) monitor_->ShowError("Download Failed.");
    throw TDownloadError(error);
}

}  // namespace velmora
