/*
 * Builds a preview of the first rows a write run would send, without sending them. PreviewWrite
 * configures and prepares the session's first item and requires a table writer and a reader. It
 * keeps the reader open for the whole call through TOpenReader and walks up to `rows` source rows.
 * For each destination field it takes the filtered source text, runs it through the writer's
 * conversion, and checks the result against Refusal's pattern for the field's type. A conversion
 * exception is caught per cell, so one bad value leaves the other cells and rows intact.
 */
#include "mysql/write/UWritePreview.h"

#include <regex>
#include <stdexcept>

#include "engine/io/UDataReader.h"
#include "engine/session/UConvertItem.h"
#include "engine/session/UConvertSession.h"
#include "engine/values/UDBFieldTypeMap.h"
#include "mysql/write/UMysqlWriter.h"
#include "mysql/write/UWriteExecutorDetail.h"

namespace velmora {

namespace {

// Closes the source however the preview ends.
struct TOpenReader {
    // Opening in the constructor ties the open state to this object's lifetime, so the source is
    // closed on a normal return and on an exception alike.
    explicit TOpenReader(TDataReader& reader) : Reader(reader) { Reader.Open(); }
    ~TOpenReader() {
        // Close errors are swallowed because a destructor that throws while unwinding from another
        // exception would terminate the program.
        try {
            Reader.Close();
        } catch (...) {
        }
    }
    TDataReader& Reader;
};

// Why the server would refuse `value`, as converted, for a field of `type`
// (the conversion passes what it cannot read on, for the server to judge);
// empty when it would take it.
std::string Refusal(TFieldType type, const std::string& value) {
    using namespace write_detail;
    // The patterns are compiled once, and regex_match requires the whole value to match: "12"
    // passes, while "12a" and "1.0" fail `whole`; "1.5e3", ".5" and "1." all pass `number`.
    static const std::regex whole(R"([+-]?[0-9]+)");
    static const std::regex number(R"([+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?)");
    static const std::regex date(R"([0-9]{4}-[0-9]{1,2}-[0-9]{1,2})");
    static const std::regex dateTime(
        R"([0-9]{4}-[0-9]{1,2}-[0-9]{1,2}([ T][0-9]{1,2}:[0-9]{1,2}(:[0-9]{1,2}(\.[0-9]+)?)?)?)");
    static const std::regex time(R"(-?[0-9]{1,3}:[0-9]{1,2}(:[0-9]{1,2}(\.[0-9]+)?)?)");
    if (IsIntegerType(type) && !std::regex_match(value, whole))
        return "\"" + value + "\" is not a whole number";
    if (IsFloatType(type) && !std::regex_match(value, number))
        return "\"" + value + "\" is not a number";
    if (type == TFieldType::Date && !std::regex_match(value, date))
        return "\"" + value + "\" is not a date the server reads (yyyy-mm-dd)";
    if (type == TFieldType::Time && !std::regex_match(value, time))
        return "\"" + value + "\" is not a time the server reads (hh:mm:ss)";
    // The remaining date-time types take a date with an optional time part, separated by a space
    // or a 'T'.
    if (IsDateTimeType(type) && type != TFieldType::Date && type != TFieldType::Time &&
        !std::regex_match(value, dateTime))
        return "\"" + value + "\" is not a date and time the server reads (yyyy-mm-dd hh:mm:ss)";
    return {};
}

}  // namespace

TWritePreview PreviewWrite(TConvertSession& session, int rows) {
    session.ConfigOne(0);
    TConvertItem& item = *session.Item;
    item.Prepare();
    auto* writer = dynamic_cast<TUniDBWriter*>(item.Writer);
    if (!writer || !item.Reader) throw std::runtime_error("The destination is not a table.");
    TOpenReader open(*item.Reader);
    TDataReader& reader = open.Reader;
    writer->PrepareValues();

    TWritePreview preview;
    preview.Fields = writer->GetColumns();
    const int columns = reader.GetColumnCount();
    // As a run goes to its first row.
    if (!reader.IsStreaming() && reader.GetTotalRows() != 0) reader.GotoIndex(1);
    for (int r = 0; r < rows && reader.HasNext(); ++r, reader.Next()) {
        // There is one cell per destination field. A field beyond the source's column count gets
        // empty raw text, which conversion still sees.
        std::vector<TWritePreviewCell> cells(preview.Fields.size());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            auto field = static_cast<int>(i);
            TWritePreviewCell& cell = cells[i];
            // A subject without the property: written as NULL, as a run writes it.
            if (field < columns && reader.IsNull(field)) {
                cell.Null = true;
                continue;
            }
            std::string raw(field < columns ? reader.FilteredValue(field) : std::string_view());
            try {
                // An empty optional means the writer would send NULL, so Refusal checks only a
                // present value.
                std::optional<std::string> value = writer->ConvertedValue(field, raw);
                cell.Null = !value;
                if (value) {
                    cell.Error = Refusal(writer->FieldType(field), *value);
                    cell.Text = std::move(*value);
                }
            } catch (const std::exception& e) {
                cell.Text = raw;
                cell.Error = e.what();
            }
        }
        preview.Rows.push_back(std::move(cells));
    }
    return preview;
}

}  // namespace velmora
