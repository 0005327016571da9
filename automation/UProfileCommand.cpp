/*
 * Runs the profile command. It checks the file argument and picks the report kind from the
 * extension given to out=. It then builds the file's structure under the Relational view and
 * profiles each class, or only the one asked for. The profiles go to `out` as a table, or into the
 * named file as CSV or HTML. A missing class ends with exit 2, any other reading failure with exit
 * 1, and a report that cannot be written with exit 1.
 */
#include "automation/UProfileCommand.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "automation/UCmdParams.h"
#include "automation/UProfileReport.h"
#include "rdf/views/URdfFileStruct.h"
#include "rdf/views/URdfReader.h"
#include "text/UStringUtil.h"

namespace velmora {

namespace {

enum class TReportKind { Table, Csv, Html };

// The length test comes first so the substr never starts before the text; "Report.CSV" matches
// ".csv", while "csv" against ".csv" is false.
bool EndsWithIgnoringCase(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           SameTextIgnoringCase(std::string_view(text).substr(text.size() - end.size()), end);
}

}  // namespace

int RunProfile(const TCmdParams& params, std::ostream& out, std::ostream& err) {
    const std::string file = params.Value("profile");
    if (file.empty()) {
        err << "velmora: profile needs a file: profile=FILE\n";
        return 2;
    }
    const std::string report = params.Value("out");
    TReportKind kind = TReportKind::Table;
    // Testing Has rather than a non-empty value makes a bare "out=" an error: an empty name ends
    // in neither suffix, so it returns 2.
    if (params.Has("out")) {
        if (EndsWithIgnoringCase(report, ".csv"))
            kind = TReportKind::Csv;
        else if (EndsWithIgnoringCase(report, ".html") || EndsWithIgnoringCase(report, ".htm"))
            kind = TReportKind::Html;
        else {
            err << "velmora: out= names the report to write, ending in .csv or .html, not \""
                << report << "\"\n";
            return 2;
        }
    }
    // Progress goes to a terminal only: a script reading standard error sees
    // only what went wrong.
    const bool progress = isatty(STDERR_FILENO) == 1;
    std::vector<TClassProfile> profiles;
    try {
        if (progress) err << "Reading " << file << " ...\n";
        TRdfFileStruct structure;
        structure.Build(file);
        // Profiling follows the Relational view rules, so the mode is set after Build and before
        // any Profile call.
        structure.SetDataViewMode(TRdfFileStruct::kModeRelational);
        std::vector<std::string> classes;
        if (params.Has("class"))
            classes.push_back(params.Value("class"));
        else
            classes = structure.Classes().Items();
        // A document without classes: every subject is one row of the view.
        if (classes.empty()) classes.emplace_back();
        // Progress counts from 1, so the third of five classes shows as "3 of 5".
        for (std::size_t i = 0; i < classes.size(); ++i) {
            if (progress)
                err << "Profiling " << (classes[i].empty() ? "every subject" : classes[i]) << " ("
                    << i + 1 << " of " << classes.size() << ")\n";
            profiles.push_back(structure.Profile(classes[i]));
            // A class the file does not have is a mistake, not a class without subjects.
            if (params.Has("class") && profiles.back().Subjects == 0 &&
                !structure.Classes().Contains(structure.ClassType()))
                throw TMissingClassError(MissingClassText(structure, classes[i], file));
        }
    } catch (const TMissingClassError& e) {
        // This handler comes before the std::exception one so that a class the file lacks counts
        // as an argument mistake (2), not a read failure (1).
        err << "velmora: " << file << ": " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        err << "velmora: " << file << ": " << e.what() << "\n";
        return 1;
    }
    // The table has no file to write, so it goes straight to `out` and the command succeeds.
    if (kind == TReportKind::Table) {
        out << ProfileText(profiles);
        out.flush();
        return 0;
    }
    // errno is cleared so that only a failure of the stream calls below can name a reason; if none
    // set it, the message has no reason.
    errno = 0;
    // trunc replaces any earlier report of the same name.
    std::ofstream stream(report, std::ios::binary | std::ios::trunc);
    stream << (kind == TReportKind::Csv ? ProfileCsv(profiles) : ProfileHtml(profiles, file));
    // Closing first flushes the buffered text, so a write that fails only at the flush still shows
    // in the stream's state.
    stream.close();
    if (!stream) {
        // The stream keeps no reason; the failed call before left it in errno.
        err << "velmora: the report " << report << " could not be written"
            << (errno ? std::string(": ") + std::strerror(errno) : std::string()) << "\n";
        return 1;
    }
    if (progress) err << "Wrote " << report << "\n";
    return 0;
}

}  // namespace velmora
