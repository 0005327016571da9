/*
 * Loads an N-Quads file into the triple table line by line. The constructor opens the file as
 * UTF-8. LoadStructure records the file's line count as the estimate and reads all lines or the
 * first chunk. LoadNextChunk clears the table and reads the next chunk, and Restart rewinds the
 * reader before doing the same. ProcessNqLine splits each line into subject, predicate, object,
 * graph and datatype by searching for textual markers.
 */
#include "UNqLoader.h"

#include "rdf/URdfUtil.h"
#include "rdf/text/UBlockTextReader.h"
#include "rdf/text/UFileLineCountCache.h"
#include "rdf/text/UStringUtil.h"

namespace velmora {

TNqLoader::TNqLoader(std::string fileName)
    : TRdfLoader(std::move(fileName)), reader_(std::make_unique<TBlockTextReader>()) {
    // Uses the base's fileName_ because the parameter has already been moved into the base.
    reader_->Open(fileName_);
    reader_->SetEncodingName("UTF-8");
}

TNqLoader::~TNqLoader() = default;

void TNqLoader::LoadStructure() {
    estimatedTotal_ = static_cast<int>(TFileLineCountCache::GetLineCount(fileName_));
    // A limit of -1 makes ProcessLines read to the end of the file.
    ProcessLines(loadAll_ ? -1 : kChunkLines);
}

bool TNqLoader::HasMore() {
    return reader_->HasNext();
}

void TNqLoader::LoadNextChunk() {
    table_->Clear();
    ProcessLines(kChunkLines);
}

void TNqLoader::Restart() {
    reader_->Reset();
    LoadNextChunk();
}

void TNqLoader::ProcessLines(int limit) {
    // Blank lines and '#' lines are not counted, so a chunk holds up to kChunkLines statements
    // however many such lines it passes.
    int processed = 0;
    while ((limit < 0 || processed < limit) && reader_->HasNext()) {
        reader_->ReadLine();
        std::string_view line = TrimView(reader_->CurrentLine());
        if (line.empty() || line.front() == '#') continue;
        ProcessNqLine(line);
        ++processed;
    }
    // The table is flushed once per batch, after the last line of the batch.
    table_->Flush();
}

void TNqLoader::ProcessNqLine(std::string_view line) {
    std::string subject;
    std::string_view rest;
    if (StartsWith(line, "_:")) {
        // A blank-node subject is kept as written; the IRI rule below would
        // swallow the predicate into it.
        std::size_t end = line.find_first_of(" \t");
        subject = std::string(line.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : line.substr(end + 1);
    } else {
        // For an IRI subject, the text up to the first '>' plus '>' is the subject: "<a> <p> <o>
        // <g> ." gives "<a>", leaving " <p> <o> <g> .".
        std::size_t close = line.find('>');
        subject = std::string(close == std::string_view::npos ? std::string_view() : line.substr(0, close)) + ">";
        rest = close == std::string_view::npos ? std::string_view() : line.substr(close + 1);
    }
    rest = TrimView(rest);

    // The predicate is the text between the first '<' and the first '>' of the rest, rewrapped in
    // brackets: "<p> <o> <g> ." gives "<p>", and the rest becomes "<o> <g> .".
    std::size_t predicateEnd = rest.find('>');
    std::string_view beforeEnd = rest.substr(0, predicateEnd == std::string_view::npos ? 0 : predicateEnd);
    std::string predicate = "<" + TextAfter(beforeEnd, "<") + ">";
    rest = predicateEnd == std::string_view::npos ? std::string_view() : TrimView(rest.substr(predicateEnd + 1));

    // The object ends where the graph begins; a line without a graph keeps its
    // whole remainder as the object and gets an empty graph.
    std::size_t graphStart = rest.find(" <");
    std::string_view objectPart;
    std::string graph;
    // Trace for "<o> <g> .": " <" is found at 3, so the object is "<o>". The text after it is "g>
    // .", which loses its '.', gains a '<' and is trimmed to "<g>".
    if (graphStart == std::string_view::npos) {
        objectPart = rest;
        if (EndsWith(objectPart, ".")) objectPart.remove_suffix(1);
        objectPart = TrimView(objectPart);
    } else {
        objectPart = TrimView(rest.substr(0, graphStart));
        std::string_view g = rest.substr(graphStart + 2);
        if (EndsWith(g, ".")) g.remove_suffix(1);
        graph = "<" + std::string(g);
        graph = Trim(graph);
    }

    std::string object;
    std::string datatype;
    // A typed literal such as "5" followed by ^^ and a datatype IRI stores 5 and the text after
    // "^^". A literal with an '@' stores the text after '@' as its datatype. A "type" object keeps
    // its brackets as the object, while its class is recorded without them.
    if (objectPart.find("^^") != std::string_view::npos) {
        object = Dequote(TextBefore(objectPart, "^^"), '"');
        datatype = TextAfter(objectPart, "^^");
    } else if (objectPart.find('@') != std::string_view::npos) {
        object = Dequote(TextBefore(objectPart, "@"), '"');
        datatype = TextAfter(objectPart, "@");
    } else if (LocalName(predicate) == "type") {
        object = std::string(objectPart);
        classes_->Add(StripAngleBrackets(objectPart));
    } else {
        object = Dequote(objectPart, '"');
    }
    AddTriple(subject, predicate, object, graph, datatype);
}

}  // namespace velmora
