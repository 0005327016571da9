#pragma once
// Delimited text rows (the rejected-row file is one): an optional header line of
// the column names, then one line per row, every line ending with CR LF.
//
// A value is written as it is only when QuoteAll is off and its column is
// numeric. Otherwise, with the double quotation mark as QuoteChar, every double
// quotation mark in it is doubled; with RemoveLineBreaks every CR becomes a blank
// and every LF is dropped (so a row stays on one line); then it is enclosed in
// QuoteChar. Header names are quoted the same way.

#include <string>

#include "engine/io/UFlatFileWriter.h"

namespace velmora {

// Appends value enclosed in quoteChar: with the double quotation mark, every
// double quotation mark inside is doubled; with removeLineBreaks every CR
// becomes a blank and every LF is dropped.
void AppendQuoted(std::string& out, std::string_view value, std::string_view quoteChar = "\"",
                  bool removeLineBreaks = true);

class TTxtWriter : public TFlatFileWriter {
public:
    // Opens the file (see Open).
    void BeforeWork() override { Open(); }
    void BeginRow() override;
    void SetValue(int index, std::string_view value) override { WriteValue(index, value); }
    void Write() override { EndRow(); }

    // The flat file's Open, then the header line when WriteHeader.
    void Open() override;

    virtual void WriteValue(int index, std::string_view value);
    // Writes CurrentLine (+ Delimiter when TrailingDelimiter) and CR LF.
    virtual void EndRow();

    bool QuoteAll = true;            // quote numeric columns too
    bool RemoveLineBreaks = true;    // CR -> blank, LF dropped inside values
    bool WriteHeader = false;        // first line: the column names
    bool TrailingDelimiter = false;  // a delimiter after the last value as well
    std::string Delimiter = ",";
    std::string QuoteChar = "\"";
    std::string CurrentLine;  // the row being built

private:
    int valuesInLine_ = 0;
};

}  // namespace velmora
