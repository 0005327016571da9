/*
 * Tests the profile command, which reads an RDF document and reports, per class, one row per
 * column with subject counts, fill rates, values per subject, datatypes, languages, a proposed SQL
 * type and flags. RunProfile is called through the Profile helper with captured streams. The
 * extension of out= picks a CSV or an HTML report file; without out= a text table goes to standard
 * output. The fixture clears TRdfFileStructCache after each test so no loaded structure carries
 * over, and the cases expect exit code 2 for wrong arguments and 1 for files that cannot be read
 * or written.
 */
#include "automation/UProfileCommand.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "automation/UCmdParams.h"
#include "automation/UProfileReport.h"
#include "rdf/views/URdfFileStructCache.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using test::TempDir;

// The exit code and both captured streams of one profile run.
struct ProfileRun {
    int code;
    std::string out, err;
};

ProfileRun Profile(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int code = RunProfile(TCmdParams(args), out, err);
    return {code, out.str(), err.str()};
}

// A path inside the directory named by VELMORA_TEST_DATA.
std::string Data(const std::string& name) {
    return std::string(VELMORA_TEST_DATA) + "/" + name;
}

std::string Read(const std::string& path) {
    return test::ReadBytes(path);
}

class ProfileTest : public ::testing::Test {
protected:
    void TearDown() override { TRdfFileStructCache::Clear(); }
};

// Every flag on one small document: several values with the separator inside
// them, a predicate typed on most subjects and plain on one, columns on one
// subject in eleven, a language column, a 2 000-character subject.
TEST_F(ProfileTest, CsvReportsEveryColumnWithItsFlags) {
    TempDir tmp;
    std::string csv = tmp.File("p.csv");
    // With out= the report goes to that file and nothing to standard output.
    ProfileRun r = Profile({"profile=" + Data("profile.nt"), "out=" + csv});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // Every data row starts with the class IRI.
    const std::string c = "\"http://example.org/Book\",";
    // The figures follow from eleven subjects: title on 10 of 11 is 90.9, note on 1 is 9.1 and
    // "sparse", tag on 2 is 18.2 with up to 2 values and the separator inside them, year typed
    // integer on 10 and plain on one is "mixed", and the 2000-character subject becomes "text" and
    // "long".
    EXPECT_EQ(Read(csv),
              std::string(kProfileCsvHeader) + "\n" + c +
                  "\"subject\",\"\",\"11\",\"11\",\"100.0\",\"1\",\"0\",\"\",\"\",\"2000\","
                  "\"text\",\"long\",\"text, longest 2000 characters\"\n" +
                  c +
                  "\"type\",\"http://www.w3.org/1999/02/22-rdf-syntax-ns#type\",\"11\",\"11\","
                  "\"100.0\",\"1\",\"0\",\"\",\"\",\"23\",\"varchar(255)\",\"\",\"text, longest 23 "
                  "characters\"\n" +
                  c +
                  "\"title\",\"http://example.org/title\",\"11\",\"10\",\"90.9\",\"1\",\"0\","
                  "\"\",\"\",\"7\",\"varchar(255)\",\"\",\"text, longest 7 characters\"\n" +
                  c +
                  "\"tag\",\"http://example.org/tag\",\"11\",\"2\",\"18.2\",\"2\",\"2\",\"\","
                  "\"\",\"11\",\"varchar(255)\",\"multi separator\",\"several values joined with "
                  "\"\",\"\" stay text\"\n" +
                  c +
                  "\"note\",\"http://example.org/note\",\"11\",\"1\",\"9.1\",\"1\",\"0\",\"\","
                  "\"\",\"4\",\"varchar(255)\",\"sparse\",\"text, longest 4 characters\"\n" +
                  c +
                  "\"label_fr\",\"http://www.w3.org/2000/01/rdf-schema#label\",\"11\",\"1\","
                  "\"9.1\",\"1\",\"0\",\"\",\"fr=1\",\"5\",\"varchar(255)\",\"sparse\","
                  "\"text in fr, longest 5 characters\"\n" +
                  c +
                  "\"year\",\"http://example.org/year\",\"11\",\"11\",\"100.0\",\"1\",\"0\","
                  "\"http://www.w3.org/2001/XMLSchema#integer=10\",\"\",\"4\",\"varchar(255)\","
                  "\"mixed\",\"values of 2 datatypes stay text\"\n");
}

// N-Triples and Turtle hold one graph: the same columns with the same
// figures (the order of columns follows each document).
TEST_F(ProfileTest, TheSameGraphGivesTheSameProfileInNTriplesAndTurtle) {
    TempDir tmp;
    // Profiles one file and returns its data rows without the column-name field, as a set, so the
    // order of columns does not matter.
    auto rows = [&](const std::string& file) {
        std::string csv = tmp.File(file + ".csv");
        ProfileRun r = Profile({"profile=" + Data(file), "out=" + csv});
        EXPECT_EQ(r.code, 0) << r.err;
        std::set<std::string> lines;
        std::istringstream in(Read(csv));
        // Without the column's name, which follows each syntax's rule.
        std::string line;
        std::getline(in, line);  // the header
        while (std::getline(in, line)) {
            // first ends the first field and second ends the second; joining what lies before
            // first with what starts at second drops the name and keeps one separator, so
            // "\"C\",\"name\",\"P\"" becomes "\"C\",\"P\"".
            std::size_t first = line.find("\",\"");
            std::size_t second = line.find("\",\"", first + 3);
            lines.insert(line.substr(0, first) + line.substr(second));
        }
        return lines;
    };
    std::set<std::string> nt = rows("graph.nt");
    // Ten rows, counting all classes of the graph.
    EXPECT_EQ(nt.size(), 10u);
    EXPECT_EQ(nt, rows("graph.ttl"));
}

TEST_F(ProfileTest, TableOnStandardOutputAndOneClassAsked) {
    // Without out= the report is a text table on standard output; class= reports on just that
    // class.
    ProfileRun r = Profile({"profile=" + Data("graph.nt"), "class=http://ex.org/Person"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Class http://ex.org/Person: 2 subjects\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  tag "), std::string::npos);
    EXPECT_NE(r.out.find("multi"), std::string::npos);
    EXPECT_NE(r.out.find("en=1"), std::string::npos);

    // A class the file does not have is a mistake, not a class without subjects.
    ProfileRun none = Profile({"profile=" + Data("graph.nt"), "class=http://ex.org/Nobody"});
    // An unknown class is an argument error: exit code 2 and nothing on standard output.
    EXPECT_EQ(none.code, 2);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "velmora: " + Data("graph.nt") +
                            ": The class \"http://ex.org/Nobody\" is not in "
                            "the RDF file \"" +
                            Data("graph.nt") +
                            "\"; its classes are: "
                            "http://ex.org/Person.\n");
}

// One page that needs nothing else: no script, no file or address loaded,
// a fill bar for every column and the spread of values per subject.
TEST_F(ProfileTest, HtmlIsOneSelfContainedPage) {
    TempDir tmp;
    std::string html = tmp.File("p.html");
    // The .html extension picks the HTML report.
    ProfileRun r = Profile({"profile=" + Data("profile.nt"), "out=" + html});
    ASSERT_EQ(r.code, 0) << r.err;
    std::string page = Read(html);
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    // Any of these substrings would mean the page loads a script, style or file from elsewhere.
    for (const char* outside : {"<script", "src=", "href=", "@import", "url("})
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    EXPECT_NE(page.find("<h2>http://example.org/Book</h2>"), std::string::npos);
    EXPECT_NE(page.find("2 values: 2"), std::string::npos) << "the tag column's spread";
    std::size_t rows = 0;
    // Counts the table's rows by their opening tags; each hit moves at past itself. Seven matches
    // the seven columns in the CSV test above.
    for (std::size_t at = 0; (at = page.find("<tr><td>", at)) != std::string::npos; ++at) ++rows;
    EXPECT_EQ(rows, 7u);
}

TEST_F(ProfileTest, WrongArgumentsAndUnreadableFilesAreSaid) {
    // Arguments, the expected exit code and the expected start of standard error.
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;
    };
    TempDir tmp;
    std::string text = tmp.Write("notes.txt", "just text\n");
    const std::vector<Case> cases = {
        {{"profile="}, 2, "velmora: profile needs a file: profile=FILE\n"},
        {{"profile=" + Data("graph.nt"), "out=report.pdf"},
         2,
         "velmora: out= names the report to write, ending in .csv or .html, not "
         "\"report.pdf\"\n"},
        {{"profile=" + text}, 1, "velmora: " + text + ": Not supported RDF format\n"},
        {{"profile=" + Data("graph.nt"), "out=" + tmp.File("missing/r.csv")},
         1,
         "velmora: the report " + tmp.File("missing/r.csv") +
             " could not be written: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        // The last argument names the case in a failure.
        SCOPED_TRACE(c.args.back());
        ProfileRun r = Profile(c.args);
        EXPECT_EQ(r.code, c.code);
        // Only the start of standard error is compared, so any text after the expected message is
        // allowed.
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
    }
}

}  // namespace
}  // namespace velmora
