/*
 * Builds delimited text lines. Open writes the optional header. BeginRow, WriteValue and EndRow
 * gather each row in CurrentLine, which is then written with a CRLF ending.
 */
#include "engine/UTxtWriter.h"

namespace velmora {

void TTxtWriter::Open() {
    TFlatFileWriter::Open();
    if (!WriteHeader) return;
    std::string line;
    for (std::size_t i = 0; i < Columns.size(); ++i) {
        if (i > 0) line += Delimiter;
        line += QuoteChar + Columns[i] + QuoteChar;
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
    // valuesInLine_ puts the delimiter only between values, never before the first one.
    if (valuesInLine_++ > 0) CurrentLine += Delimiter;
    if (!QuoteAll && IsNumericType(ColumnType(index))) {
        CurrentLine += value;
        return;
    }
    CurrentLine += QuoteChar;
    // Inner quotes are doubled only when the quote character is a double quote.
    bool doubleQuotes = QuoteChar == "\"";
    for (char c : value) {
        if (c == '"' && doubleQuotes) {
            CurrentLine += "\"\"";
        } else if (RemoveLineBreaks && c == '\r') {
            CurrentLine += ' ';
        } else if (RemoveLineBreaks && c == '\n') {
            // dropped: a rejected row must stay on one line
        } else {
            CurrentLine += c;
        }
    }
    CurrentLine += QuoteChar;
}

void TTxtWriter::EndRow() {
    if (TrailingDelimiter) CurrentLine += Delimiter;
    CurrentLine += "\r\n";
    WriteText(CurrentLine);
    CurrentLine.clear();
    valuesInLine_ = 0;
}

}  // namespace velmora
