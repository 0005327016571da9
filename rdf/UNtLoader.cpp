#include "UNtLoader.h"

#include "rdf/URdfUtil.h"
#include "rdf/text/UBlockTextReader.h"
#include "rdf/text/UFileLineCountCache.h"
#include "rdf/text/UStringUtil.h"

namespace velmora {

namespace {

TSqliteStatement CreateBlankNodeTable(TSqliteDatabase& db) {
    db.Exec("create table t_create_id (subject text, property text, create_id text)");
    db.Exec("create index t_create_id_create_id on t_create_id (create_id)");
    return db.Prepare("insert into t_create_id (subject, property, create_id) values (?, ?, ?)");
}

}  // namespace

TNtLoader::TNtLoader(std::string fileName)
    : TRdfLoader(std::move(fileName)),
      reader_(std::make_unique<TBlockTextReader>()),
      insertBlankNode_(CreateBlankNodeTable(blankNodes_)),
      findBlankNode_(
          blankNodes_.Prepare("select subject,property from t_create_id where create_id=?")) {
    reader_->Open(fileName_);
    reader_->SetEncodingName("UTF-8");
}

TNtLoader::~TNtLoader() = default;

void TNtLoader::LoadStructure() {
    estimatedTotal_ = static_cast<int>(TFileLineCountCache::GetLineCount(fileName_));
    ProcessLines(loadAll_ ? -1 : kChunkLines);
}

bool TNtLoader::HasMore() {
    return reader_->HasNext();
}

void TNtLoader::LoadNextChunk() {
    table_->Clear();
    ProcessLines(kChunkLines);
}

void TNtLoader::Restart() {
    reader_->Reset();
    LoadNextChunk();
}

void TNtLoader::ProcessLines(int limit) {
    int processed = 0;
    while ((limit < 0 || processed < limit) && reader_->HasNext()) {
        reader_->ReadLine();
        std::string_view line = TrimView(reader_->CurrentLine());
        if (line.empty() || line.front() == '#') continue;
        ProcessNtLine(line);
        ++processed;
    }
    table_->Flush();
}

void TNtLoader::ProcessNtLine(std::string_view rawLine) {
    std::string_view line = StripTrailingComment(rawLine);
    char separator = line.find('\t') != std::string_view::npos ? '\t' : ' ';
    std::string subject;
    std::string_view rest;
    if (StartsWith(line, "<")) {
        std::size_t close = line.find('>');
        if (close == std::string_view::npos) {
            subject = std::string(line);
        } else {
            subject = std::string(line.substr(0, close + 1));
            rest = line.substr(close + 1);
        }
    } else {
        std::size_t sep = line.find(separator);
        if (sep != std::string_view::npos) {
            subject = std::string(line.substr(0, sep));
            rest = line.substr(sep + 1);
        }
    }
    rest = TrimView(rest);
    std::string_view predicateIri;
    if (std::size_t open = rest.find('<'); open != std::string_view::npos) {
        std::size_t close = rest.find('>', open + 1);
        if (close != std::string_view::npos) predicateIri = rest.substr(open + 1, close - open - 1);
    }
    std::string predicate = LocalName(predicateIri);

    if (StartsWith(subject, "_:")) {
        std::string referringSubject, referringProperty;
        if (FindBlankNode(subject, referringSubject, referringProperty)) {
            subject = std::move(referringSubject);
            predicate = std::move(referringProperty);
        }
    }

    std::string_view objectPart;
    std::size_t predicateEnd = rest.find('>');
    if (predicateEnd != std::string_view::npos) objectPart = rest.substr(predicateEnd + 1);
    if (EndsWith(objectPart, ".")) objectPart.remove_suffix(1);
    objectPart = TrimView(objectPart);

    std::string object;
    std::string datatype;
    if (objectPart.find("^^") != std::string_view::npos) {
        object = Dequote(TextBefore(objectPart, "^^"), '"');
        datatype = TextAfter(objectPart, "^^");
    } else if (objectPart.find('@') != std::string_view::npos && !IsEmailLike(objectPart)) {
        object = Dequote(TextBefore(objectPart, "@"), '"');
        datatype = TextAfter(objectPart, "@");
        predicate += "_";
        predicate += datatype;
    } else {
        object = Dequote(objectPart, '"');
        if (LocalName(predicate) == "type") classes_->Add(StripAngleBrackets(object));
    }

    if (StartsWith(object, "_:") && !StartsWith(subject, "_:")) {
        RememberBlankNode(subject, predicate, object);
        return;
    }
    AddTriple(subject, predicate, object, "", datatype);
}

void TNtLoader::RememberBlankNode(std::string_view subject, std::string_view property,
                                  std::string_view label) {
    insertBlankNode_.Bind(1, StripAngleBrackets(subject));
    insertBlankNode_.Bind(2, property);
    insertBlankNode_.Bind(3, label);
    insertBlankNode_.Execute();
}

bool TNtLoader::FindBlankNode(std::string_view label, std::string& subject,
                              std::string& property) {
    findBlankNode_.Bind(1, label);
    bool found = findBlankNode_.Step();
    if (found) {
        subject = std::string(findBlankNode_.ColumnText(0));
        property = std::string(findBlankNode_.ColumnText(1));
    }
    findBlankNode_.Reset();
    return found;
}

}  // namespace velmora
