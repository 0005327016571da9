// libFuzzer target for one RDF loader, chosen at build time by the file
// extension VELMORA_FUZZ_EXT ("ttl", "nt", "nq", ...). Each input is written to
// a file, loaded whole, read through both views, then loaded again in chunks.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "rdf/files/USqliteDB.h"
#include "rdf/json/UJsonNodeCache.h"
#include "rdf/loaders/URdfLoader.h"
#include "rdf/loaders/UXmlDocCache.h"
#include "rdf/triples/URdfUtil.h"
#include "rdf/triples/UTripleTable.h"
#include "rdf/views/URdfFileStruct.h"

using namespace velmora;

static std::string InputPath() {
    static std::string path =
        "/tmp/velmora-fuzz-" + std::to_string(::getpid()) + "." VELMORA_FUZZ_EXT;
    return path;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = InputPath();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    // The document caches key on the file's time and size, which successive
    // inputs written to one path may share within a clock tick.
    TXmlDocCache::Clear();
    TJsonNodeCache::Clear();
    try {
        TRdfFileStruct fs;
        fs.Build(path);
        fs.SetDataViewMode(TRdfFileStruct::kModeSPO);
        fs.LoadSample(5);
        std::vector<std::string> row;
        fs.OpenQuery();
        fs.MoveTo(0);
        while (fs.HasMore()) {
            fs.ReadCurrentRow(row);
            fs.Next();
        }
        fs.CloseQuery();
        fs.SetDataViewMode(TRdfFileStruct::kModeRelational);
        fs.SetClassType(fs.Classes().Size() ? fs.Classes().Items().front() : "");
        fs.LoadSample(5);

        // The chunked path of large files, on the same bytes.
        TSqliteDatabase db;
        TTripleTable table(db);
        TPrefixList prefixes;
        TClassList classes;
        auto loader = CreateRdfLoader(RdfKindOfFile(path), path);
        loader->SetPrefixList(&prefixes);
        loader->SetClassList(&classes);
        loader->SetTable(&table);
        loader->SetLoadAll(false);
        loader->LoadStructure();
        for (int i = 0; i < 4 && loader->HasMore(); ++i) loader->LoadNextChunk();
        loader->Restart();
    } catch (const std::exception&) {
        // Errors with a message are the loaders' way to refuse input.
    }
    return 0;
}
