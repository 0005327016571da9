#include "engine/io/UTxtWriter.h"

namespace velmora {

void TTxtWriter::Open() {
    TFlatFileWriter::Open();
    if (!WriteHeader) return;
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
    bool doubleQuotes = quoteChar == "\"";
    for (char c : value) {
        if (c == '"' && doubleQuotes) {
            out += "\"\"";
        } else if (removeLineBreaks && c == '\r') {
            out += ' ';
        } else if (removeLineBreaks && c == '\n') {
            // dropped: a rejected row must stay on one line
        } else {
            out += c;
        }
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
