#include "UPreviewCommand.h"

#include <ostream>
#include <string>

#include "app/UIniFile.h"
#include "automation/UCmdParams.h"
#include "engine/io/UTxtWriter.h"
#include "log/ULog.h"
#include "rdf/loaders/URdfLoader.h"
#include "rdf/triples/URdfUtil.h"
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

// Writes the statements it is handed as the S-P-O view's CSV rows, up to
// a number of rows; then ends the read (TLoadStopped).
class TCsvRows : public TTripleSink {
public:
    // `header` goes out with the first rows (a file that turns out to hold
    // no statement prints nothing).
    TCsvRows(std::ostream& out, bool graph, std::int64_t rows, std::string header)
        : out_(out), graph_(graph), rows_(rows), text_(std::move(header)) {}
    void Append(std::string_view subject, std::string_view predicate, std::string_view object,
                std::string_view graphName, std::string_view, std::string_view) override {
        // Nothing more can go out (a closed pipe, a full disk): reading on
        // would only take time.
        if ((rows_ > 0 && written_ == rows_) || !out_) throw TLoadStopped();
        AppendQuoted(text_, subject, "\"", false);
        text_ += ',';
        AppendQuoted(text_, predicate, "\"", false);
        text_ += ',';
        // RFC 4180: a line break stays inside its quoted value.
        AppendQuoted(text_, object, "\"", false);
        if (graph_) {
            text_ += ',';
            AppendQuoted(text_, graphName, "\"", false);
        }
        text_ += '\n';
        ++written_;
        if (text_.size() >= kFlushBytes) Flush();
    }
    void Flush() override {
        if (written_ > 0) Finish();
    }
    // The header too, even without rows (an empty file).
    void Finish() {
        out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
        text_.clear();
    }
    void Clear() override {}

private:
    static constexpr std::size_t kFlushBytes = 1 << 16;
    std::ostream& out_;
    bool graph_;
    std::int64_t rows_;  // 0: all
    std::int64_t written_ = 0;
    std::string text_;
};

// The S-P-O view straight from the loader to the output: the view's rows in
// its order, without storing them first.
void PreviewStatements(const std::string& file, std::int64_t rows, std::ostream& out) {
    const bool graph = RdfKindOfFile(file) == "nquads";
    std::string header = graph ? "\"subject\",\"predicate\",\"object\",\"graph_name\"\n"
                               : "\"subject\",\"predicate\",\"object\"\n";
    TCsvRows csv(out, graph, rows, std::move(header));
    try {
        TRdfFileStruct::StreamStatements(file, csv);
    } catch (const TLoadStopped&) {
        // The rows asked for are all there.
    }
    csv.Finish();
}

}  // namespace

int RunPreview(const TCmdParams& params, std::ostream& out, std::ostream& err) {
    const std::string file = params.Value("preview");
    if (file.empty()) {
        err << "velmora: preview needs a file: preview=FILE\n";
        return 2;
    }
    std::string mode = params.Value("mode");
    if (mode.empty()) mode = TRdfFileStruct::kModeSPO;
    // Argument names ignore case; so do the modes they name.
    if (std::string named = TRdfFileStruct::ModeNamed(mode); !named.empty()) {
        mode = named;
    } else {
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
        if (mode == TRdfFileStruct::kModeSPO && TRdfFileStruct::CanStreamStatements(file)) {
            TRdfReader::CheckFile(file);
            PreviewStatements(file, rows, out);
            out.flush();
            return 0;
        }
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
        for (std::int64_t n = 0; (rows == 0 || n < rows) && out && reader.HasNext(); ++n) {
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
    } catch (const TMissingClassError& e) {
        err << "velmora: " << file << ": " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        err << "velmora: " << file << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace velmora
