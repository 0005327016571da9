#include "rdf/json/UWholeJsonObjectReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>

#include "log/ULog.h"
#include "rdf/json/UJsonUtil.h"
#include "text/UCharsetUtil.h"
#include "text/UStringUtil.h"

namespace velmora {

namespace {

std::system_error FileError(const char* what, const std::string& fileName) {
    return std::system_error(errno, std::generic_category(),
                             std::string(what) + " \"" + fileName + "\"");
}

// The whole file, NUL-terminated, in a buffer that is not cleared first (the
// read fills it). Sets size to the number of bytes read.
std::unique_ptr<char[]> ReadFileBytes(const std::string& fileName, std::size_t& size) {
    int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw FileError("Cannot open file", fileName);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw FileError("Cannot read file", fileName);
    std::size_t capacity = static_cast<std::size_t>(st.st_size);
    auto bytes = std::make_unique_for_overwrite<char[]>(capacity + 1);
    size = 0;
    while (size < capacity) {
        ssize_t got = ::read(fd, bytes.get() + size, capacity - size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw FileError("Cannot read file", fileName);
        if (got == 0) break;
        size += static_cast<std::size_t>(got);
    }
    bytes[size] = '\0';
    return bytes;
}

// The file's text as UTF-8, as ReadWholeText decodes it (by the byte-order
// mark; bytes that are valid UTF-8 pass unchanged), but without copying a file
// that is UTF-8 already. text points at the text inside the returned buffer.
std::unique_ptr<char[]> ReadJsonText(const std::string& fileName, char*& text) {
    std::size_t size = 0;
    std::unique_ptr<char[]> bytes = ReadFileBytes(fileName, size);
    std::string_view all(bytes.get(), size);
    std::string bom = BomOfFirstBytes(all.substr(0, 3));
    std::string_view body = all.substr(bom.size());
    if ((bom.empty() || bom == kBomUtf8) && IsValidUtf8(body)) {
        text = bytes.get() + bom.size();
        return bytes;
    }
    std::string decoded = DecodeText(body, EncodingNameOfBom(bom));
    auto copy = std::make_unique_for_overwrite<char[]>(decoded.size() + 1);
    std::memcpy(copy.get(), decoded.c_str(), decoded.size() + 1);
    text = copy.get();
    return copy;
}

}  // namespace

TWholeJsonObjectReader::TWholeJsonObjectReader(std::string fileName)
    : TJsonObjectReader(std::move(fileName)) {
    Prepare();
    ReadNext();
    buffer_ = ReadJsonText(fileName_, text_);
    if (ParseText()) return;

    // Parsing in place rewrote the text: positions are counted in a fresh copy.
    const std::size_t offset = parsedValue_.GetErrorOffset();
    const rapidjson::ParseErrorCode code = parsedValue_.GetParseError();
    buffer_ = ReadJsonText(fileName_, text_);
    std::string_view original(text_);
    std::int64_t line = 0;
    std::string firstError = JsonParseErrorText(fileName_, original, offset, code, 1, "", &line);
    std::string_view trimmed = TrimView(original);
    // A JSONP wrapper always fails on its first line; the clean-up exists for it.
    bool hopeless = line == 1 && !EndsWith(trimmed, "}") && !StartsWith(trimmed, "data(");
    buffer_.reset();
    text_ = nullptr;
    if (hopeless)
        throw TJsonParseError("File \"" + fileName_ + "\" maybe not a valid JSON file.", fileName_,
                              line);
    TLog::Global().Debug("ParseFile Exception: " + firstError);

    std::string cleaned = CleanJsonText(fileName_);
    buffer_ = std::make_unique_for_overwrite<char[]>(cleaned.size() + 1);
    std::memcpy(buffer_.get(), cleaned.c_str(), cleaned.size() + 1);
    text_ = buffer_.get();
    if (ParseText()) return;
    std::string secondError =
        JsonParseErrorText(fileName_, cleaned, parsedValue_.GetErrorOffset(),
                           parsedValue_.GetParseError(), 1, "(cleaned up)", &line);
    buffer_.reset();
    text_ = nullptr;
    parsedValue_.SetObject();
    throw TJsonParseError(secondError, fileName_, line);
}

TWholeJsonObjectReader::~TWholeJsonObjectReader() = default;

bool TWholeJsonObjectReader::ParseText() {
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseInsituFlag |
                                rapidjson::kParseNumbersAsStringsFlag;
    parsedValue_.ParseInsitu<kFlags>(text_);
    return !parsedValue_.HasParseError();
}

void TWholeJsonObjectReader::Prepare() {
    estimatedObjectCount_ = 1;
}

void TWholeJsonObjectReader::Reset() {
    objectsRead_ = 0;
    currentText_.clear();
}

bool TWholeJsonObjectReader::ReadNext() {
    if (objectsRead_ > 0) return false;
    ++objectsRead_;
    return true;
}

}  // namespace velmora
