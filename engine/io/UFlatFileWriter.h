#pragma once
// A file writer that owns an open file. Open keeps the previous file of the same
// name as name + ".bak" and starts the new one with the byte-order mark of its
// encoding; WriteText converts UTF-8 text to the file's encoding.
//
// Encodings: "UTF-8" and "UTF-8 + BOM" (and any name this writer does not know,
// the empty name included) write UTF-8; "Unicode" UTF-16 little-endian with the
// mark FF FE; "Unicode Big Endian" UTF-16 big-endian with FE FF; "Ansi"
// Windows-1252, characters it cannot hold written as "?". Names compare without
// regard to case.

#include <cstdio>
#include <memory>
#include <string>

#include "engine/io/UFileWriter.h"

namespace velmora {

enum class TTextEncoding { Utf8, Utf16LE, Utf16BE, Windows1252 };

TTextEncoding TextEncodingOf(const std::string& encodingName);
// The byte-order mark an encoding name asks for; empty for none.
std::string ByteOrderMarkOf(const std::string& encodingName);
// UTF-8 text in the given encoding. Invalid UTF-8 bytes become U+FFFD ("?" in
// Windows-1252).
std::string EncodeText(std::string_view utf8, TTextEncoding encoding);

class TFlatFileWriter : public TFileWriter {
public:
    ~TFlatFileWriter() override;

    // Closes the file.
    void AfterWork() override { Close(); }

    // Creates the missing folders of FileName; moves an existing FileName to
    // FileName + ".bak" (replacing an older one); creates FileName and writes the
    // byte-order mark. Throws TConvertError naming the file when it cannot.
    virtual void Open();
    // Open keeps an existing non-empty file and adds to its end (no
    // byte-order mark then): the file of a run that is resumed.
    bool AppendToExisting = false;
    // Open added to a file that already held something.
    bool Appended() const { return appended_; }
    // Hands what is buffered to the system; throws when it cannot be written.
    void Flush();
    // Writes UTF-8 `text` in the file's encoding. Throws when the file is not open
    // or the write fails.
    virtual void WriteText(std::string_view text);
    // Flushes and closes; throws when the last bytes cannot be written.
    virtual void Close();

    bool IsOpen() const { return file_ != nullptr; }

private:
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, FileCloser> file_;
    TTextEncoding encoding_ = TTextEncoding::Utf8;
    bool appended_ = false;
};

}  // namespace velmora
