#pragma once
// A temporary file written once and read back in order, through buffers of
// its own (a call into the C library per field costs more than the copying).
// Values are 32-bit counts and texts (a count, then the bytes). The file is
// deleted when the object goes; memory stays at the two buffers.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class TSpoolFile {
public:
    // Throws std::runtime_error when no temporary file can be created.
    TSpoolFile();
    TSpoolFile(const TSpoolFile&) = delete;
    TSpoolFile& operator=(const TSpoolFile&) = delete;

    // Empties the file.
    void Reset();

    void PutCount(std::uint32_t value) { Put(&value, sizeof value); }
    void PutText(std::string_view text) {
        PutCount(static_cast<std::uint32_t>(text.size()));
        Put(text.data(), text.size());
    }

    // Writes what is buffered; reading starts again at the beginning.
    void Rewind();
    std::uint32_t GetCount() {
        std::uint32_t value = 0;
        Get(&value, sizeof value);
        return value;
    }
    void GetText(std::string& text) {
        text.resize(GetCount());
        Get(text.data(), text.size());
    }

private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    void Put(const void* data, std::size_t size) {
        if (out_.size() + size <= kBuffer) {
            const char* bytes = static_cast<const char*>(data);
            out_.insert(out_.end(), bytes, bytes + size);
        } else {
            PutLarge(data, size);
        }
    }
    void Get(void* data, std::size_t size) {
        if (in_.size() - inPos_ >= size) {
            std::memcpy(data, in_.data() + inPos_, size);
            inPos_ += size;
        } else {
            GetAcrossBuffers(data, size);
        }
    }
    void PutLarge(const void* data, std::size_t size);
    void GetAcrossBuffers(void* data, std::size_t size);
    void WriteBuffer();

    static constexpr std::size_t kBuffer = 1 << 20;

    std::unique_ptr<std::FILE, Closer> file_;
    std::vector<char> out_;  // written, not yet in the file
    std::vector<char> in_;   // read from the file, from inPos_ on not yet delivered
    std::size_t inPos_ = 0;
};

}  // namespace velmora
