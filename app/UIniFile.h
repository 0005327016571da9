#pragma once
// INI files as session files and "config.ini" use them.
//
// Semantics the option models rely on:
// - Section and key names compare case-insensitively; the first spelling written
//   is kept.
// - Every Write* and Erase* updates the file on disk at once (written to a
//   temporary file and renamed over it), leaving other sections and keys as they
//   were; a missing file is created on the first write.
// - Text values are read up to kMaxValueLength characters; longer ones are cut.
// - Integers are written in decimal. Reading a value that is not a whole number
//   gives the default. Booleans are written "1"/"0"; any integer reads as a
//   boolean (non-zero is true).
// - Values are single lines: line breaks inside a written value are replaced by
//   spaces, as the file format has no way to carry them.
// - Writing goes through a temporary file of a unique name in the same folder,
//   renamed over the file: an existing file keeps its permissions, a new one
//   gets the umask's (owner-only when SetPrivate). With SetShared several
//   processes may write the same file: each change takes a lock, re-reads the
//   file and writes it whole, so that no process loses another's change.

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class TIniFile {
public:
    static constexpr std::size_t kMaxValueLength = 307200;

    // Reads the file when it exists; a missing file reads as empty.
    explicit TIniFile(std::string fileName);

    const std::string& FileName() const { return fileName_; }

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    std::int64_t ReadInteger(const std::string& section, const std::string& key,
                             std::int64_t defaultValue) const;
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;

    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, std::int64_t value);
    void WriteBool(const std::string& section, const std::string& key, bool value);

    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;
    std::vector<std::string> ReadSections() const;
    // Key names of a section, in file order.
    std::vector<std::string> ReadSection(const std::string& section) const;
    void EraseSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& key);

    // Re-reads the file from disk (another writer may have changed it).
    void Reload();

    // The file holds secrets: it is created, and on every write kept, readable
    // and writable by its owner only.
    void SetPrivate(bool on) { private_ = on; }
    // Other processes write the file too (see the header comment).
    void SetShared(bool on) { shared_ = on; }

    // Parses a whole decimal integer with optional sign and surrounding blanks.
    static bool TryParseInteger(const std::string& text, std::int64_t& value);

private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };

    const Section* FindSection(const std::string& name) const;
    Section* FindSection(const std::string& name);
    void Save() const;
    // Applies change (which returns whether it changed anything) and saves;
    // for a shared file under the lock, on the file as it is now.
    template <typename Change>
    void Modify(Change change);

    std::string fileName_;
    std::vector<Section> sections_;
    bool private_ = false;
    bool shared_ = false;
};

}  // namespace velmora
