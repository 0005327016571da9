/*
 * Tests the preview command, which loads an RDF document and writes its rows as CSV with every
 * field quoted. Each in-process test calls RunPreview through the Preview helper with string
 * streams, so the exit code, standard output and standard error can be compared exactly. The
 * fixture clears TRdfFileStructCache after every test, so each test starts without structures
 * cached by an earlier one. The last two tests run the built binary through the shell to check
 * exit codes, a device that rejects writes and a reader that closes the pipe early.
 */
#include "automation/UPreviewCommand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "automation/UCmdParams.h"
#include "engine/io/UTxtWriter.h"
#include "rdf/views/URdfFileStruct.h"
#include "rdf/views/URdfFileStructCache.h"
#include "rdf/views/URdfReader.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using test::TempDir;

// The exit code of one preview run and everything it wrote to standard output and standard error.
struct PreviewRun {
    int code;
    std::string out, err;
};

// Runs the command in-process: the arguments go through TCmdParams as they would from the command
// line, and both streams are captured as strings.
PreviewRun Preview(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int code = RunPreview(TCmdParams(args), out, err);
    return {code, out.str(), err.str()};
}

// Four N-Triples statements about two subjects of one class; the second literal holds escaped
// quotes, so the CSV writer must double them.
const char* kDoc =
    "<http://x/a> <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> <http://x/Person> .\n"
    "<http://x/a> <http://x/name> \"Anna \\\"the\\\" first\" .\n"
    "<http://x/b> <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> <http://x/Person> .\n"
    "<http://x/b> <http://x/name> \"Bob\" .\n";

class PreviewTest : public ::testing::Test {
protected:
    void TearDown() override { TRdfFileStructCache::Clear(); }
};

TEST_F(PreviewTest, SpoViewAsQuotedCsv) {
    TempDir tmp;
    std::string file = tmp.Write("p.nt", kDoc);
    PreviewRun r = Preview({"preview=" + file, "rows=2"});
    EXPECT_EQ(r.code, 0) << r.err;
    // The predicate column shows the local name while subject and object keep the whole IRI; the
    // literal's inner quotes come out doubled inside its quoted field, as RFC 4180 requires.
    EXPECT_EQ(r.out,
              "\"subject\",\"predicate\",\"object\"\n"
              "\"http://x/a\",\"type\",\"http://x/Person\"\n"
              "\"http://x/a\",\"name\",\"Anna \"\"the\"\" first\"\n");
    // A run without problems writes nothing to standard error.
    EXPECT_EQ(r.err, "");
}

// The S-P-O rows go from the loader straight to the output: the same rows
// in the same order as the view of the stored statements, for every syntax
// whose loader hands statements on once, for a document read whole and for
// one read a chunk at a time; rows= ends the read early.
TEST_F(PreviewTest, StreamedRowsAreTheViewsRows) {
    TempDir tmp;
    std::string big;
    // Grows the document until it passes TRdfFileStruct::kWholeLoadLimit, so this file takes the
    // chunked read; each literal also carries escaped quotes and an escaped line break.
    for (int i = 0; big.size() <= TRdfFileStruct::kWholeLoadLimit; ++i)
        big += "<http://x/s" + std::to_string(i) + "> <http://x/p> \"value " + std::to_string(i) +
               " with \\\"quotes\\\" and a line\\nbreak\" .\n";
    const std::string data = VELMORA_TEST_DATA;
    // Several syntaxes, an N-Quads document with a named graph and a blank node, and the oversized
    // N-Triples document.
    for (const std::string& file : {data + "/graph.nt", data + "/graph.ttl", data + "/graph.rdf",
                                    tmp.Write("g.nq",
                                              "<http://x/a> <http://x/p> \"1\" <http://x/g1> .\n"
                                              "_:b <http://x/p> <http://x/c> .\n"),
                                    tmp.Write("big.nt", big)}) {
        SCOPED_TRACE(file);
        std::string expected;
        {
            // The expected text is built from the reader's S-P-O view of the stored statements,
            // quoted with the same AppendQuoted call, so any difference must come from the
            // streamed path.
            TRdfReader reader;
            reader.SetFileName(file);
            reader.SetDataViewMode(TRdfFileStruct::kModeSPO);
            reader.Open();
            for (int i = 0; i < reader.GetColumnCount(); ++i) {
                if (i) expected += ',';
                AppendQuoted(expected, reader.GetColumnName(i), "\"", false);
            }
            expected += '\n';
            // One CSV line per view row, its values joined by commas in column order.
            for (; reader.HasNext(); reader.Next()) {
                for (int i = 0; i < reader.GetColumnCount(); ++i) {
                    if (i) expected += ',';
                    AppendQuoted(expected, reader.GetValue(i), "\"", false);
                }
                expected += '\n';
            }
        }
        // Cleared so the command does not start from a structure the reader may have left in the
        // cache.
        TRdfFileStructCache::Clear();
        // rows=0 sets no limit, so the whole output must equal the view.
        PreviewRun all = Preview({"preview=" + file, "rows=0"});
        EXPECT_EQ(all.code, 0) << all.err;
        EXPECT_EQ(all.out, expected);
        PreviewRun three = Preview({"preview=" + file, "rows=3"});
        // The header and three rows (no value here ends a line in a quote).
        std::size_t end = 0;
        // Each pass moves end just past the next quote followed by a newline; every field ends in
        // a quote, so four passes cover the header and three rows.
        for (int line = 0; line < 4 && end < expected.size(); ++line)
            end = expected.find("\"\n", end) + 2;
        EXPECT_EQ(three.out, expected.substr(0, end));
    }
}

// A multi-line literal stays one quoted value (RFC 4180); joined values that
// cannot be split again are named on standard error, once per column.
TEST_F(PreviewTest, LineBreaksStayInsideValuesAndAmbiguousJoinsAreNamed) {
    TempDir tmp;
    std::string file =
        tmp.Write("m.ttl",
                  "@prefix ex: <http://x/> .\n"
                  "ex:a ex:note \"\"\"line1\nline2\"\"\" ; ex:tag \"red, green\", \"blue\" .\n"
                  "ex:b ex:tag \"red\", \"green, blue\" ; ex:one \"x, y\" .\n");
    // The Relational mode gives one row per subject and one column per predicate; rows=0 shows all
    // of them.
    PreviewRun r = Preview({"preview=" + file, "mode=Relational", "rows=0"});
    ASSERT_EQ(r.code, 0) << r.err;
    // Column names join prefix and local name with an underscore; the multi-line note stays in one
    // quoted field; a missing predicate gives an empty cell; several values are joined with a bare
    // comma, so "red, green" and "blue" become "red, green,blue".
    EXPECT_EQ(r.out,
              "\"subject\",\"ex_note\",\"ex_tag\",\"ex_one\"\n"
              "\"http://x/a\",\"line1\nline2\",\"red, green,blue\",\"\"\n"
              "\"http://x/b\",\"\",\"red,green, blue\",\"x, y\"\n");
    // Both ex_tag cells join values where one of them holds a comma, hence 2; ex_one holds a comma
    // too but only one value, so it is not named.
    EXPECT_EQ(r.err, "[warn]\t" + file +
                         ": column ex_tag: 2 cells join several values with \",\" and one of "
                         "them holds \",\" itself: the values cannot be told apart again\n");
}

TEST_F(PreviewTest, RelationalViewOfOneClassAllRows) {
    TempDir tmp;
    std::string file = tmp.Write("p.nt", kDoc);
    // Argument names and mode values are given in mixed case on purpose; class= limits the rows to
    // subjects of that class.
    PreviewRun r =
        Preview({"Preview=" + file, "MODE=Relational", "class=http://x/Person", "rows=0"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::istringstream lines(r.out);
    std::string header, line;
    std::getline(lines, header);
    // rfind at position 0 checks that the header starts with the subject column.
    EXPECT_EQ(header.rfind("\"subject\",", 0), 0u) << header;
    int rows = 0;
    while (std::getline(lines, line)) ++rows;
    EXPECT_EQ(rows, 2);
}

TEST_F(PreviewTest, ErrorsNameTheFileOrTheArgument) {
    TempDir tmp;
    // A path inside the temporary directory that is never created.
    std::string missing = tmp.File("none.ttl");
    PreviewRun r = Preview({"preview=" + missing});
    // A file that cannot be read exits with 1; the message names the program and the file before
    // the reader's own text.
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "velmora: " + missing + ": Can not find file: " + missing + "\n");
    EXPECT_EQ(r.out, "");

    std::string file = tmp.Write("p.nt", kDoc);
    // Negative or non-numeric row counts and an unknown mode are argument errors, exit code 2.
    EXPECT_EQ(Preview({"preview=" + file, "rows=-1"}).code, 2);
    EXPECT_EQ(Preview({"preview=" + file, "rows=many"}).code, 2);
    EXPECT_EQ(Preview({"preview=" + file, "mode=Pivot"}).code, 2);
    // A class that is absent from the file is an argument error as well, and the message lists the
    // classes the file does have.
    PreviewRun nobody = Preview({"preview=" + file, "mode=Relational", "class=http://x/Nobody"});
    EXPECT_EQ(nobody.code, 2);
    EXPECT_EQ(nobody.err, "velmora: " + file +
                              ": The class \"http://x/Nobody\" is not in the RDF file \"" + file +
                              "\"; its classes are: http://x/Person.\n");
    // Argument names ignore case, and so do the modes.
    PreviewRun lower = Preview({"preview=" + file, "mode=relational", "rows=1"});
    EXPECT_EQ(lower.code, 0) << lower.err;
    EXPECT_EQ(lower.out.substr(0, lower.out.find('\n')), "\"subject\",\"type\",\"name\"");
    // An empty file name counts as a wrong argument, not as a missing file.
    EXPECT_EQ(Preview({"preview="}).code, 2);
    // A file whose extension the loader does not take fails at reading, with exit code 1.
    PreviewRun bad = Preview({"preview=" + tmp.Write("x.trig", "x")});
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("Not supported RDF format"), std::string::npos);
}

TEST(CmdParams, NamesIgnoreCaseFirstWinsValuesTrimmed) {
    // The same name twice in different case: the first one is kept. "novalue" has no '=', so it is
    // not stored; "empty=" is stored with an empty value.
    TCmdParams p({"SESSION= a.rif ", "session=b.rif", "novalue", "LogFile=x.log", "empty="});
    EXPECT_EQ(p.Value("session"), "a.rif");
    EXPECT_EQ(p.Value("logfile"), "x.log");
    EXPECT_TRUE(p.Has("empty"));
    EXPECT_FALSE(p.Has("novalue"));
    // A name that was never given reads as an empty string.
    EXPECT_EQ(p.Value("missing"), "");
}

TEST(VelmoraProcess, PreviewExitCodes) {
    TempDir tmp;
    std::string file = tmp.Write("p.nt", kDoc);
    std::string cmd =
        std::string(VELMORA_BINARY) + " preview=" + file + " rows=1 > " + tmp.File("out.csv");
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(
        test::ReadBytes(tmp.File("out.csv")),
        "\"subject\",\"predicate\",\"object\"\n\"http://x/a\",\"type\",\"http://x/Person\"\n");
    std::string bad =
        std::string(VELMORA_BINARY) + " preview=" + tmp.File("none.nt") + " 2>/dev/null";
    EXPECT_NE(std::system(bad.c_str()), 0);
}

// The commands that write their result to standard output fail, with a
// message on standard error, when it cannot take the result (before, the
// output was lost and the exit code 0); a reader that goes away after the
// first line ends them quietly, with the exit code of a whole run (before,
// SIGPIPE ended the process). The file gives far more than a pipe holds.
TEST(VelmoraProcess, OutputThatCannotBeWrittenFailsAClosedPipeEndsQuietly) {
    TempDir tmp;
    std::string nt;
    // 20000 lines make the output far larger than a pipe buffer, so the binary is still writing
    // when head closes its end.
    for (int i = 0; i < 20000; ++i)
        nt += "<http://x/s" + std::to_string(i) + "> <http://x/name> \"value " + std::to_string(i) +
              "\" .\n";
    const std::string file = tmp.Write("big.nt", nt);
    // XDG_CONFIG_HOME points into the temporary directory, so the binary's configuration lookups
    // land there.
    const std::string velmora =
        "XDG_CONFIG_HOME='" + tmp.File("config") + "' '" + std::string(VELMORA_BINARY) + "' ";
    // /dev/full fails every write with ENOSPC, whose text ends this message.
    const std::string full =
        "velmora: the output could not be written to standard output: No space left on device\n";
    struct Case {
        const char* name;
        std::string args;
        std::string to;  // what standard output goes to
        int code;
        std::string err;
        std::string first;  // the first line read through the pipe
    } cases[] = {
        {"preview, full", "preview=" + file + " rows=0", "> /dev/full", 1, full, ""},
        {"profile, full", "profile=" + file, "> /dev/full", 1, full, ""},
        {"info, full", "info", "> /dev/full", 1, full, ""},
        {"help, full", "--help", "> /dev/full", 1, full, ""},
        {"preview, closed pipe", "preview=" + file + " rows=0", "| head -1", 0, "",
         "\"subject\",\"predicate\",\"object\"\n"},
        {"preview Relational, closed pipe", "preview=" + file + " rows=0 mode=Relational",
         "| head -1", 0, "", "\"subject\",\"name\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file means a case whose group never ran cannot pass on the previous case's
        // code.
        std::remove(tmp.File("code").c_str());
        // Inside the braces, $? is the binary's own exit code; the group's standard output then
        // goes through c.to into "first".
        std::string command = "{ " + velmora + c.args + " 2>'" + tmp.File("err") +
                              "'; echo $? > '" + tmp.File("code") + "'; } " + c.to + " > '" +
                              tmp.File("first") + "'";
        // A file redirection has to apply to the binary inside the group: after the group it would
        // be followed by "> first", and the later redirection would take standard output.
        if (c.to.rfind(">", 0) == 0)
            command = "{ " + velmora + c.args + " 2>'" + tmp.File("err") + "' " + c.to +
                      "; echo $? > '" + tmp.File("code") + "'; }";
        // The group ends with echo, so std::system gives 0; the binary's code is read from the
        // "code" file.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_EQ(test::ReadBytes(tmp.File("code")), std::to_string(c.code) + "\n");
        EXPECT_EQ(test::ReadBytes(tmp.File("err")), c.err);
        // Only the pipe cases give a first line; head -1 passes exactly one line on.
        if (!c.first.empty()) {
            EXPECT_EQ(test::ReadBytes(tmp.File("first")), c.first);
        }
    }
}

}  // namespace
}  // namespace velmora
