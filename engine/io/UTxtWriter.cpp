/*
 * Writes delimited text lines. Open emits the optional header; then each row is built in
 * CurrentLine by BeginRow, one WriteValue per value and EndRow, which hands the line to WriteText.
 * valuesInLine_ decides where delimiters go, so BeginRow or EndRow must come before a new row's
 * first value.
 */
#include "engine/io/UTxtWriter.h"

namespace velmora {

void TTxtWriter::Open() {
    TFlatFileWriter::Open();
    // No header is written to a file being appended to.
    if (!WriteHeader || Appended()) return;
    std::string line;
    for (std::size_t i = 0; i < Columns.size(); ++i) {
        if (i > 0) line += Delimiter;
        AppendQuoted(line, Columns[i], QuoteChar, RemoveLineBreaks);
    }
    if (TrailingDelimiter) line += Delimiter;
    line += "\r\n";
    WriteText(line);
}

void TTxtWriter::BeginRow() {
    CurrentLine.clear();
    valuesInLine_ = 0;
}

void TTxtWriter::WriteValue(int index, std::string_view value) {
    // The delimiter goes before every value but the first; the count of values, not the index,
    // decides.
    if (valuesInLine_++ > 0) CurrentLine += Delimiter;
    if (!QuoteAll && IsNumericType(ColumnType(index))) {
        CurrentLine += value;
        return;
    }
    AppendQuoted(CurrentLine, value, QuoteChar, RemoveLineBreaks);
}

void AppendQuoted(std::string& out, std::string_view value, std::string_view quoteChar,
                  bool removeLineBreaks) {
    out += quoteChar;
    // Runs between the characters that change are copied whole.
    const bool doubleQuotes = quoteChar == "\"";
    // Example: removeLineBreaks with quoteChar "'" searches only CR and LF, and a "'" inside the
    // value is copied unchanged.
    const std::string_view special = removeLineBreaks ? (doubleQuotes ? "\"\r\n" : "\r\n")
                                     : doubleQuotes   ? "\""
                                                      : "";
    while (!value.empty()) {
        std::size_t at = special.empty()       ? std::string_view::npos
                         : special.size() == 1 ? value.find(special[0])
                                               : value.find_first_of(special);
        // When nothing special is found, at is npos and substr copies the whole rest.
        out.append(value.substr(0, at));
        if (at == std::string_view::npos) break;
        if (value[at] == '"')
            out += "\"\"";
        else if (value[at] == '\r')
            out += ' ';
        // '\n' is dropped: a rejected row must stay on one line.
        value.remove_prefix(at + 1);
    }
    out += quoteChar;
}

void TTxtWriter::EndRow() {
    if (TrailingDelimiter) CurrentLine += Delimiter;
    CurrentLine += "\r\n";
    WriteText(CurrentLine);
    CurrentLine.clear();
    valuesInLine_ = 0;
}

}  // namespace velmora
