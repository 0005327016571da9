// Conversion engine throughput: rows of 10 text columns moved by the executor
// from an in-memory reader to a writer that discards them, through the same path
// a real run takes (session, item, converter, status events, log outputer).
//
// Usage: bench_engine [rows] [repetitions]; prints values per second.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "EngineFakes.h"
#include "engine/report/ULogConvertOutputer.h"
#include "engine/run/UConvertSessionExecutor.h"
#include "engine/session/UConvertSession.h"

using namespace velmora;

int main(int argc, char** argv) {
    const std::int64_t rows = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const int repetitions = argc > 2 ? std::atoi(argv[2]) : 5;
    const int columns = 10;

    // 1000 distinct rows stand for the long source; values of 5 to 14 characters.
    std::vector<std::string> names;
    for (int c = 0; c < columns; ++c) names.push_back("c" + std::to_string(c));
    test::TTable pool;
    for (int r = 0; r < 1000; ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < columns; ++c)
            row.push_back("v" + std::to_string(r * 7919 + c) + std::string(c, 'x'));
        pool.push_back(row);
    }

    std::vector<double> rates;
    for (int rep = 0; rep < repetitions; ++rep) {
        test::TFakeSessionFactory factory;
        factory.DestColumns = names;
        TConvertTypeOptions type;
        type.SetKindName(kRdfToTable);
        auto session = factory.NewSessionFor(type);
        auto* sources = static_cast<test::TFakeSourceSet*>(session->SourceSetOptions);
        sources->Add(std::make_unique<test::TTableReader>(names, pool, rows));
        auto* dests = static_cast<test::TFakeDestSet*>(session->DestSetOptions);
        dests->Dest.Writer->Discard = true;

        TLogConvertOutputer outputer;  // no log file: only the event path is measured
        TConvertSessionExecutor executor;
        executor.SetSession(session.get());
        executor.SetOutputer(&outputer);

        auto start = std::chrono::steady_clock::now();
        bool ok = executor.Execute();
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ok || dests->Dest.Writer->Bytes == 0 || executor.Result().TotalConverted != rows) {
            std::fprintf(stderr, "run failed: %lld rows converted\n",
                         static_cast<long long>(executor.Result().TotalConverted));
            return 1;
        }
        rates.push_back(static_cast<double>(rows) * columns / seconds);
    }
    std::sort(rates.begin(), rates.end());
    std::printf(
        "engine: %lld rows x %d columns, %d runs: median %.1f M values/s, best %.1f M values/s "
        "(target >= 5.0)\n",
        static_cast<long long>(rows), columns, repetitions, rates[rates.size() / 2] / 1e6,
        rates.back() / 1e6);
    return 0;
}
