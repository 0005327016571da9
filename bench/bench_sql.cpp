// Statement builder and date detection speed.
//  - BindLiteral: a 10-column insert template (texts, numbers, a date, a truth
//    value) filled in value by value, as the SQL-file writer does per row.
//  - Date detection of a 10-row sample column, as the type sampling and the
//    "auto detect" formats do it; and, for comparison, the same column with
//    every one of its 10 values run through the format table.
//
// Usage: bench_sql [rows] [columns-to-detect] [repetitions]; prints the best rate.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "mysql/write/UMysqlClasses.h"
#include "mysql/write/USqlCreator.h"

using namespace velmora;

namespace {

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <class Run>
double BestRate(int repetitions, double items, Run run) {
    double best = 0;
    for (int rep = 0; rep < repetitions; ++rep) {
        auto start = std::chrono::steady_clock::now();
        run();
        best = std::max(best, items / Seconds(start));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const long rows = argc > 1 ? std::atol(argv[1]) : 200000;
    const long columnsToDetect = argc > 2 ? std::atol(argv[2]) : 200000;
    const int repetitions = argc > 3 ? std::atoi(argv[3]) : 5;
    RegisterMysqlClasses();

    // --- BindLiteral ---------------------------------------------------------
    TDBTableStruct table;
    table.SetDBType("Mysql");
    table.DateParser->DecimalSeparator = ".";
    table.SchemaName = "bench";
    table.TableName = "people";
    const std::vector<std::pair<std::string, TFieldType>> fields = {
        {"id", TFieldType::Integer},      {"name", TFieldType::String},
        {"email", TFieldType::String},    {"born", TFieldType::Date},
        {"height", TFieldType::Float},    {"active", TFieldType::Boolean},
        {"city", TFieldType::String},     {"score", TFieldType::Integer},
        {"homepage", TFieldType::String}, {"note", TFieldType::Memo},
    };
    std::vector<std::string> names;
    for (const auto& [name, type] : fields) {
        names.push_back(name);
        table.FieldTypes[name] = type;
    }
    table.SetFieldNames(names);
    table.DateFormats.SetValue("born", "%Y-%m-%d");
    table.NullValues.SetValue("city", "N/A");
    table.LoadType = "Append";
    TSqlCreator creator;
    creator.SetTableStruct(&table);
    creator.NumberParser().DecimalSeparator = ".";
    const std::string statement = creator.BuildWriteSql();

    std::vector<std::vector<std::string>> pool;
    for (int r = 0; r < 1000; ++r) {
        pool.push_back(
            {std::to_string(r * 7919), "Person " + std::to_string(r) + " O'Neil",
             "p" + std::to_string(r) + "@example.org",
             "19" + std::to_string(50 + r % 50) + "-0" + std::to_string(1 + r % 9) + "-1" +
                 std::to_string(r % 10),
             "1." + std::to_string(50 + r % 49), r % 2 ? "true" : "false",
             r % 7 ? "Amsterdam" : "N/A", std::to_string(r % 100),
             "http://example.org/people/" + std::to_string(r),
             "A longer note with a backslash \\ and a quote ' in row " + std::to_string(r)});
    }
    std::size_t checksum = 0;
    double bindRate = BestRate(repetitions, static_cast<double>(rows) * fields.size(), [&] {
        creator.Prepare();  // a run starts: number formats are detected again
        for (long r = 0; r < rows; ++r) {
            const auto& values = pool[r % pool.size()];
            std::string current = statement;
            for (int i = 0; i < static_cast<int>(fields.size()); ++i)
                current = creator.BindLiteral(current, i, values[i]);
            checksum += current.size();
        }
    });

    // --- Date detection ------------------------------------------------------
    // Columns of 10 values in assorted formats, some matching early in the
    // table, some late, some not at all.
    const std::vector<std::string> values = {
        "2020-06-25",
        "25/06/2020",
        "2020-06-25 10:20:30",
        "Tue, 05 Mar 2019 10:20:30 +0100",
        "20200625",
        "2020-06-25T10:20:30.123Z",
        "43831",
        "not a date at all",
        "10:20:30",
        "2020-06-25 10:20:30 UTC",
    };
    std::vector<TSampleRows> samples;
    for (std::size_t k = 0; k < values.size(); ++k) {
        TSampleRows sample;
        for (std::size_t r = 0; r < 10; ++r) sample.push_back({values[(k + r) % values.size()]});
        samples.push_back(sample);
    }
    TDateFormatParser& parser = *table.DateParser;
    double columnRate = BestRate(repetitions, static_cast<double>(columnsToDetect), [&] {
        for (long c = 0; c < columnsToDetect; ++c)
            checksum += parser.DetectColumnWithDefault(samples[c % samples.size()], 0).size();
    });
    const long fullColumns = columnsToDetect / 10;
    double everyValueRate = BestRate(repetitions, static_cast<double>(fullColumns), [&] {
        for (long c = 0; c < fullColumns; ++c)
            for (const auto& row : samples[c % samples.size()])
                checksum += parser.DetectFormat(row[0]).size();
    });

    std::printf("BindLiteral, 10-column insert template: %.2f M values/s (%.0f rows/s)\n",
                bindRate / 1e6, bindRate / fields.size());
    std::printf("Date detection, 10-row sample column:   %.0f k columns/s\n", columnRate / 1e3);
    std::printf("  every one of the 10 values detected:  %.0f k columns/s (%.2f M values/s)\n",
                everyValueRate / 1e3, everyValueRate * 10 / 1e6);
    std::fprintf(stderr, "checksum %zu\n", checksum);
    return 0;
}
