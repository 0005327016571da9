// Times the RDF loaders and the relational view.
//
//   bench_rdf load FILE             load the whole document into t_spo
//   bench_rdf pivot FILE CLASS      load whole, then read every row of the relational view
//   bench_rdf read FILE             read every row of the S-P-O view through the RDF reader
//   bench_rdf lines FILE            every line of FILE (UTF-8) as a loader reads it
//                                   (CurrentLineView) into a triple table row: the
//                                   text path's and the table's share of a long line
// Prints "<seconds> <rows>" for load and read, "<load seconds> <pivot seconds> <rows>" for pivot.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "rdf/files/USqliteDB.h"
#include "rdf/loaders/URdfLoader.h"
#include "rdf/triples/URdfUtil.h"
#include "rdf/triples/UTripleTable.h"
#include "rdf/views/URdfFileStruct.h"
#include "rdf/views/URdfReader.h"
#include "text/UBlockTextReader.h"

using namespace velmora;
using Clock = std::chrono::steady_clock;

static double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_rdf load FILE | pivot FILE CLASS\n");
        return 2;
    }
    std::string mode = argv[1];
    std::string file = argv[2];
    if (mode == "load") {
        TSqliteDatabase db;
        TTripleTable table(db);
        TPrefixList prefixes;
        TClassList classes;
        auto start = Clock::now();
        auto loader = CreateRdfLoader(RdfKindOfFile(file), file);
        loader->SetPrefixList(&prefixes);
        loader->SetClassList(&classes);
        loader->SetTable(&table);
        loader->SetLoadAll(true);
        loader->LoadStructure();
        table.Flush();
        double seconds = Since(start);
        std::printf("%.3f %lld\n", seconds, static_cast<long long>(table.Count()));
        return 0;
    }
    if (mode == "pivot" && argc >= 4) {
        auto start = Clock::now();
        TRdfFileStruct fs;
        fs.Build(file);
        double load = Since(start);
        start = Clock::now();
        fs.SetDataViewMode(TRdfFileStruct::kModeRelational);
        fs.SetClassType(argv[3]);
        fs.OpenQuery();
        std::vector<std::string> row;
        long long rows = 0;
        while (fs.HasMore()) {
            fs.ReadCurrentRow(row);
            ++rows;
            fs.Next();
        }
        fs.CloseQuery();
        std::printf("%.3f %.3f %lld\n", load, Since(start), rows);
        return 0;
    }
    if (mode == "read") {
        auto start = Clock::now();
        TRdfReader reader;
        reader.SetFileName(file);
        reader.SetDataViewMode(TRdfFileStruct::kModeSPO);
        reader.Open();
        long long rows = 0;
        std::size_t bytes = 0;
        int columns = reader.GetColumnCount();
        while (reader.HasNext()) {
            for (int i = 0; i < columns; ++i) bytes += reader.GetValue(i).size();
            ++rows;
            reader.Next();
        }
        reader.Close();
        std::printf("%.3f %lld\n", Since(start), rows);
        return bytes == 0 && rows > 0 ? 1 : 0;
    }
    if (mode == "lines") {
        auto start = Clock::now();
        TSqliteDatabase db;
        TTripleTable table(db);
        TBlockTextReader reader;
        reader.Open(file);
        reader.SetEncodingName("UTF-8");
        while (reader.HasNext()) {
            reader.ReadLine();
            table.Append("s", "p", reader.CurrentLineView(), "", "");
        }
        table.Flush();
        std::printf("%.3f %lld\n", Since(start), static_cast<long long>(table.Count()));
        return 0;
    }
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
}
