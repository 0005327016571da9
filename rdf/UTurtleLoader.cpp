#include "UTurtleLoader.h"

#include <cmath>

#include "rdf/URdfUtil.h"
#include "rdf/text/UBlockTextReader.h"
#include "rdf/text/UFileLineCountCache.h"
#include "rdf/text/UStringUtil.h"

namespace velmora {

TTurtleLoader::TTurtleLoader(std::string fileName)
    : TRdfLoader(std::move(fileName)), reader_(std::make_unique<TBlockTextReader>()) {
    reader_->Open(fileName_);
    reader_->SetEncodingName("UTF-8");
}

TTurtleLoader::~TTurtleLoader() = default;

void TTurtleLoader::LoadStructure() {
    linesRead_ = 0;
    rowsAdded_ = 0;
    ReadStatements(true, loadAll_ ? -1 : kChunkStatements);
    if (linesRead_ == 0) {
        estimatedTotal_ = 0;
    } else {
        double lines = static_cast<double>(TFileLineCountCache::GetLineCount(fileName_));
        estimatedTotal_ = static_cast<int>(std::lround(lines / linesRead_ * rowsAdded_));
    }
}

bool TTurtleLoader::HasMore() {
    return reader_->HasNext();
}

void TTurtleLoader::LoadNextChunk() {
    table_->Clear();
    ReadStatements(false, kChunkStatements);
}

void TTurtleLoader::Restart() {
    reader_->Reset();
    // Lines left after the last "." of the document belong to no statement;
    // they must not be glued onto the first statement of the new pass.
    statement_.clear();
    LoadNextChunk();
}

void TTurtleLoader::ReadStatements(bool structure, int limit) {
    int processed = 0;
    while ((limit < 0 || processed < limit) && reader_->HasNext()) {
        reader_->ReadLine();
        std::string_view line = TrimView(reader_->CurrentLine());
        if (line.empty() || line.front() == '#') continue;
        if (StartsWith(line, "@base") || StartsWith(line, "BASE")) continue;
        if (StartsWith(line, "@prefix") || StartsWith(line, "PREFIX")) {
            if (structure) RegisterPrefix(std::string(line));
            continue;
        }
        std::string_view text = StripTrailingComment(line);
        statement_.emplace_back(text);
        if (structure) ++linesRead_;
        if (EndsWith(text, ".")) {
            ProcessStatement();
            ++processed;
        }
    }
    table_->Flush();
}

void TTurtleLoader::RegisterPrefix(const std::string& line) {
    std::string text = StartsWith(line, "PREFIX") ? Trim(TextAfter(line, "PREFIX"))
                                                  : Trim(TextAfter(line, "@prefix"));
    std::string name = Trim(TextBefore(text, ":"));
    if (name.empty()) return;
    prefixes_->Set(name, TextBetween(text, "<", ">"));
}

void TTurtleLoader::ProcessStatement() {
    if (statement_.empty()) return;
    const std::string& first = statement_.front();
    const char* separator = first.find('\t') != std::string::npos ? "\t" : " ";
    std::string subject = first.find(separator) != std::string::npos
                              ? TextBefore(first, separator)
                              : Trim(first);
    subject = ExpandPrefix(subject);
    AddStatementLine(subject, TextAfter(first, separator));
    for (std::size_t i = 1; i < statement_.size(); ++i) AddStatementLine(subject, statement_[i]);
    statement_.clear();
}

void TTurtleLoader::AddStatementLine(const std::string& subject, const std::string& rawLine) {
    std::string line = Trim(rawLine);
    if (line.empty()) return;
    if (EndsWith(line, "[")) {
        blankNodePrefix_ = LocalName(Trim(TextBefore(line, "[")));
        return;
    }
    if (line.find(']') != std::string::npos && (EndsWith(line, ";") || EndsWith(line, "."))) {
        blankNodePrefix_.clear();
        return;
    }
    if (EndsWith(line, ",") || EndsWith(line, ";") || EndsWith(line, ".")) line.pop_back();
    line = Trim(line);

    const char* separator = line.find('\t') != std::string::npos ? "\t" : " ";
    std::string objectPart;
    if (line.find(separator) != std::string::npos) {
        currentPredicate_ = LocalName(Trim(TextBefore(line, separator)));
        objectPart = Trim(TextAfter(line, separator));
    } else {
        objectPart = line;
    }

    std::string object;
    std::string datatype;
    if (objectPart.find("^^") != std::string::npos) {
        object = Dequote(TextBefore(objectPart, "^^"), '"');
        datatype = TextAfter(objectPart, "^^");
    } else if (objectPart.find('@') != std::string::npos) {
        if (objectPart.find(',') != std::string::npos) {
            // The untagged value before the comma keeps the plain predicate and
            // is not counted in the estimate.
            AddTriple(subject, currentPredicate_, Dequote(TextBefore(objectPart, ","), '"'), "", "");
            objectPart = TextAfter(objectPart, ",");
        }
        object = Dequote(Trim(TextBefore(objectPart, "@")), '"');
        datatype = TextAfter(objectPart, "@");
        currentPredicate_ = LocalName(currentPredicate_) + "_" + datatype;
    } else if (currentPredicate_ == "a" || LocalName(currentPredicate_) == "type") {
        object = objectPart;
        classes_->Add(StripAngleBrackets(objectPart));
    } else {
        object = Dequote(objectPart, '"');
    }
    if (!blankNodePrefix_.empty()) currentPredicate_ = blankNodePrefix_ + "_" + currentPredicate_;
    AddTriple(subject, currentPredicate_, object, "", datatype);
    ++rowsAdded_;
}

}  // namespace velmora
