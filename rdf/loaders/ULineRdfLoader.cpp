/*
 * Feeds a file with one statement per line to a derived ProcessLine in chunks, through one UTF-8
 * line reader that keeps its place between chunks. LoadStructure sets the estimate from the line
 * count and processes the first chunk, or the whole file when loadAll_ is set. LoadNextChunk
 * clears the table first, and Restart rewinds before loading again.
 */
#include "rdf/loaders/ULineRdfLoader.h"

#include "text/UBlockTextReader.h"
#include "text/UFileLineCountCache.h"
#include "text/UStringUtil.h"

namespace velmora {

TLineRdfLoader::TLineRdfLoader(std::string fileName)
    : TRdfLoader(std::move(fileName)), reader_(std::make_unique<TBlockTextReader>()) {
    reader_->Open(fileName_);
    reader_->SetEncodingName("UTF-8");
}

TLineRdfLoader::~TLineRdfLoader() = default;

void TLineRdfLoader::LoadStructure() {
    estimatedTotal_ = static_cast<int>(TFileLineCountCache::GetLineCount(fileName_));
    ProcessLines(loadAll_ ? -1 : kChunkLines);
}

bool TLineRdfLoader::HasMore() {
    return reader_->HasNext();
}

void TLineRdfLoader::LoadNextChunk() {
    table_->Clear();
    ProcessLines(kChunkLines);
}

void TLineRdfLoader::Restart() {
    reader_->Reset();
    LoadNextChunk();
}

std::int64_t TLineRdfLoader::LineNo() const {
    return reader_->LineNo();
}

void TLineRdfLoader::ProcessLines(int limit) {
    int processed = 0;
    // A negative limit means no limit; only lines handed to ProcessLine count toward it.
    while ((limit < 0 || processed < limit) && reader_->HasNext()) {
        reader_->ReadLine();
        std::string_view line = TrimView(reader_->CurrentLineView());
        if (line.empty() || line.front() == '#') continue;
        ProcessLine(line);
        ++processed;
    }
    table_->Flush();
}

}  // namespace velmora
