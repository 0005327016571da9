#include "UPreviewCommand.h"

#include <ostream>
#include <string>

#include "app/UIniFile.h"
#include "automation/UCmdParams.h"
#include "engine/io/UTxtWriter.h"
#include "log/ULog.h"
#include "rdf/views/URdfFileStruct.h"
#include "rdf/views/URdfReader.h"

namespace velmora {

namespace {

// The warnings of reading the file (statements skipped, values that cannot
// be split again) go to standard error beside the CSV on standard output.
class TWarningsTo : public TLogAppender {
public:
    explicit TWarningsTo(std::ostream& err) : TLogAppender(TLogLevel::Warn), err_(err) {
        TLog::CmdLine().AddAppender(this);
    }
    ~TWarningsTo() override { TLog::CmdLine().RemoveAppender(this); }
    void Append(const std::string& line) override { err_ << line << "\n"; }

private:
    std::ostream& err_;
};

}  // namespace

int RunPreview(const TCmdParams& params, std::ostream& out, std::ostream& err) {
    const std::string file = params.Value("preview");
    if (file.empty()) {
        err << "velmora: preview needs a file: preview=FILE\n";
        return 2;
    }
    std::string mode = params.Value("mode");
    if (mode.empty()) mode = TRdfFileStruct::kModeSPO;
    if (mode != TRdfFileStruct::kModeSPO && mode != TRdfFileStruct::kModeRelational) {
        err << "velmora: mode must be S-P-O or Relational, not \"" << mode << "\"\n";
        return 2;
    }
    std::int64_t rows = 100;
    if (params.Has("rows") &&
        (!TIniFile::TryParseInteger(params.Value("rows"), rows) || rows < 0)) {
        err << "velmora: rows must be a whole number of 0 or more, not \"" << params.Value("rows")
            << "\"\n";
        return 2;
    }
    TWarningsTo warnings(err);
    try {
        TRdfReader reader;
        reader.SetFileName(file);
        reader.SetDataViewMode(mode);
        reader.SetClassType(params.Value("class"));
        reader.Open();
        std::string line;
        int columns = reader.GetColumnCount();
        for (int i = 0; i < columns; ++i) {
            if (i) line += ',';
            AppendQuoted(line, reader.GetColumnName(i), "\"", false);
        }
        line += '\n';
        out << line;
        for (std::int64_t n = 0; (rows == 0 || n < rows) && reader.HasNext(); ++n) {
            line.clear();
            for (int i = 0; i < columns; ++i) {
                if (i) line += ',';
                // RFC 4180: a line break stays inside its quoted value.
                AppendQuoted(line, reader.GetValue(i), "\"", false);
            }
            line += '\n';
            out << line;
            reader.Next();
        }
        reader.Close();
        out.flush();
    } catch (const std::exception& e) {
        err << "velmora: " << file << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace velmora
