/*
 * Holds and saves a MySQL destination's settings and turns them into a table structure and a
 * writer for a run. LoadFromFile reads the schema, table and field keys and refuses bad values.
 * AfterLoad then asks the server for the table's columns through FillStruct. ChooseWriter hands
 * that structure to the SQL-file writer or the database writer. SetFactories runs from the
 * constructor and from BindContext; it rebuilds the writers and the date matcher over the one
 * TableStruct this object owns.
 */
#include "mysql/write/UTableDestOptions.h"

#include <fmt/format.h>

#include <stdexcept>

#include "app/UAppContext.h"
#include "app/UIniFile.h"
#include "engine/io/UDateFormatMatcher.h"
#include "engine/io/UTableStruct.h"
#include "engine/session/UModelKeys.h"
#include "engine/values/UConvertError.h"
#include "engine/values/UConvertUtil.h"
#include "log/ULog.h"
#include "mysql/connect/UDBLogon.h"
#include "mysql/connect/UMysqlConnection.h"
#include "mysql/read/UDBDictionary.h"
#include "mysql/write/UDBObjectFactory.h"
#include "mysql/write/UMysqlWriter.h"
#include "mysql/write/USqlWriter.h"
#include "text/UStringUtil.h"

namespace velmora {

namespace {

// The index is the "LoadType" number in the session file, 0 to 3, as read by LoadTypeNumber and
// LoadFromFile.
const char* kLoadTypes[] = {"Append", "Replace", "Update", "Upsert"};

// Field type of a result column as the server reports it.
TFieldType FieldTypeOf(const MYSQL_FIELD& f) {
    // Character set number 63 is MySQL's binary set, so blob and string columns in it map to the
    // byte types and the others to text types.
    bool binary = f.charsetnr == 63;
    switch (f.type) {
        case MYSQL_TYPE_TINY:
            // A display length of 1, as in TINYINT(1), is read as Boolean; wider TINY columns
            // become Smallint.
            return (f.length == 1) ? TFieldType::Boolean : TFieldType::Smallint;
        case MYSQL_TYPE_SHORT:
        case MYSQL_TYPE_YEAR:
            return TFieldType::Smallint;
        case MYSQL_TYPE_INT24:
        case MYSQL_TYPE_LONG:
            return (f.flags & AUTO_INCREMENT_FLAG) ? TFieldType::AutoInc : TFieldType::Integer;
        case MYSQL_TYPE_LONGLONG:
            return TFieldType::Largeint;
        case MYSQL_TYPE_FLOAT:
        case MYSQL_TYPE_DOUBLE:
            return TFieldType::Float;
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL:
            return TFieldType::BCD;
        case MYSQL_TYPE_DATE:
        case MYSQL_TYPE_NEWDATE:
            return TFieldType::Date;
        case MYSQL_TYPE_TIME:
            return TFieldType::Time;
        case MYSQL_TYPE_DATETIME:
        case MYSQL_TYPE_TIMESTAMP:
            return TFieldType::DateTime;
        case MYSQL_TYPE_BIT:
            // BIT(1) is Boolean; a wider BIT column holds up to 64 bits, so it becomes Largeint.
            return f.length == 1 ? TFieldType::Boolean : TFieldType::Largeint;
        case MYSQL_TYPE_TINY_BLOB:
        case MYSQL_TYPE_MEDIUM_BLOB:
        case MYSQL_TYPE_LONG_BLOB:
        case MYSQL_TYPE_BLOB:
            return binary ? TFieldType::Blob : TFieldType::Memo;
        case MYSQL_TYPE_JSON:
            return TFieldType::Memo;
        case MYSQL_TYPE_VAR_STRING:
        case MYSQL_TYPE_VARCHAR:
            return binary ? TFieldType::VarBytes : TFieldType::String;
        case MYSQL_TYPE_STRING:
            return binary ? TFieldType::Bytes : TFieldType::String;
        default:
            return TFieldType::String;
    }
}

}  // namespace

void FillStruct(TDBTableStruct& table, TDBObjectFactory& factory) {
    TLogger& log = TLog::Global();
    log.Info("TDBTableStruct.FillStruct, DBType: " + table.DBType);
    TDBDictionary& dictionary = factory.GetDictionary();
    table.DBFieldTypes = dictionary.GetDBFieldTypes(table.SchemaName, table.TableName);
    log.Info("TDBTableStruct.FillStruct, GetFieldDBTypes: " + table.SchemaName + "." +
             table.TableName);
    // The " where 1=0" condition makes the select return no rows, so only the result's column
    // metadata is used.
    std::string sql = dictionary.GetSelectAllSql(table.SchemaName, table.TableName) + " where 1=0";
    TMysqlConnection& connection = factory.GetConnection();
    auto result = connection.Query(sql);
    // These lists are cleared only after the query has succeeded, so a failing query leaves the
    // previous names and field types in place.
    table.DBFieldNames.Clear();
    table.FieldNames.Clear();
    table.FieldTypes.clear();
    for (int i = 0; i < result->FieldCount(); ++i) {
        std::string name = result->FieldName(i);
        table.DBFieldNames.Add(name);
        table.FieldNames.Add(name);
        table.FieldTypes[name] = FieldTypeOf(*result->Field(i));
    }
    log.Info("TDBTableStruct.FillStruct, FetchFieldNamesAndTypes: " + sql);
}

// --- schema and table keys ---

void TDestSchemaOptions::SaveToFile(const std::string& file, const std::string& section) const {
    TIniFile(file).WriteString(section, "DestSchema", DestSchema);
}

void TDestSchemaOptions::LoadFromFile(const std::string& file, const std::string& section) {
    TIniFile ini(file);
    DestSchema = ini.ReadString(section, "DestSchema", "");
    // Falls back to the "Schema" key when "DestSchema" is missing or empty.
    if (DestSchema.empty()) DestSchema = ini.ReadString(section, "Schema", "");
}

bool TDestSchemaOptions::Equals(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const TDestSchemaOptions*>(&other);
    return o && DestSchema == o->DestSchema;
}

int TDestTableOptions::LoadTypeNumber(const std::string& loadType) {
    // The match is case-sensitive: "Update" gives 2, while "update" gives -1.
    for (int i = 0; i < 4; ++i)
        if (loadType == kLoadTypes[i]) return i;
    return -1;
}

void TDestTableOptions::SaveToFile(const std::string& file, const std::string& section) const {
    TIniFile ini(file);
    ini.WriteString(section, "DestTable", DestTable);
    // An empty LoadType is saved as Replace (1). A text outside the four, such as "Struct Only",
    // writes no LoadType key at all, so loading the file back gives the default 0 (Append).
    std::string loadType = LoadType.empty() ? "Replace" : LoadType;
    int number = LoadTypeNumber(loadType);
    if (number >= 0) ini.WriteInteger(section, "LoadType", number);
    if (loadType == "Update" || loadType == "Upsert")
        ini.WriteString(section, "UpdateKey", UpdateKey);
    // -1 and 1 are the defaults LoadFromFile uses, so those values are left out of the file.
    if (ReconnectSeconds >= 0) ini.WriteInteger(section, "ReconnectSeconds", ReconnectSeconds);
    if (Writers != 1) ini.WriteInteger(section, "Writers", Writers);
    // An empty SaveTo is saved as "Database Table".
    ini.WriteString(section, "SaveTo", SaveTo.empty() ? TTableDestOptions::kSaveToTable : SaveTo);
    ini.WriteString(section, "SaveToSqlFile", SaveToSqlFile);
    ini.WriteString(section, "SqlToSqlEncoding", SqlToSqlEncoding);
}

void TDestTableOptions::LoadFromFile(const std::string& file, const std::string& section) {
    TIniFile ini(file);
    DestTable = ini.ReadString(section, "DestTable", "");
    if (DestTable.empty()) DestTable = ini.ReadString(section, "Table", "");
    // A number other than the four load types is refused: run as Append it
    // would do what the session never asked for.
    int number = ReadSessionNumber(ini, file, section, "LoadType", 0);
    if (number < 0 || number > 3)
        throw TSessionFileError::BadValue(
            file, "LoadType", ini.ReadString(section, "LoadType", ""),
            "is not a load type (0 Append, 1 Replace, 2 Update, 3 Upsert)");
    // number is 0 to 3 here, so the index is in range; for example, 2 gives "Update".
    LoadType = kLoadTypes[number];
    UpdateKey = ini.ReadString(section, "UpdateKey", "");
    ReconnectSeconds = ReadSessionNumber(ini, file, section, "ReconnectSeconds", -1, 0);
    Writers = ReadSessionNumber(ini, file, section, "Writers", 1, 1);
    // Only the upper bound is checked here; for example, Writers=17 is refused because kMaxWriters
    // is 16.
    if (Writers > kMaxWriters)
        throw TSessionFileError::BadValue(file, "Writers", ini.ReadString(section, "Writers", ""),
                                          "is above " + std::to_string(kMaxWriters));
    SaveTo = ini.ReadString(section, "SaveTo", TTableDestOptions::kSaveToTable);
    // A true "SaveToSql" key overrides any "SaveTo" value with "SQL File".
    if (ini.ReadBool(section, "SaveToSql", false)) SaveTo = TTableDestOptions::kSaveToSqlFile;
    SaveToSqlFile = ini.ReadString(section, "SaveToSqlFile", "");
    SqlToSqlEncoding = ini.ReadString(section, "SqlToSqlEncoding", "");
}

bool TDestTableOptions::Equals(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const TDestTableOptions*>(&other);
    // Schema is not compared, because it is a copy of DestSchema, which the schema options
    // compare.
    return o && DestTable == o->DestTable && LoadType == o->LoadType && UpdateKey == o->UpdateKey &&
           ReconnectSeconds == o->ReconnectSeconds && Writers == o->Writers &&
           SaveTo == o->SaveTo && SaveToSqlFile == o->SaveToSqlFile &&
           SqlToSqlEncoding == o->SqlToSqlEncoding;
}

// --- table destination ---

TTableDestOptions::TTableDestOptions() : TableStruct(std::make_unique<TDBTableStruct>()) {
    // With null factories there is no database writer, but the SQL-file writer and the date
    // matcher still exist, so the keys can be loaded and saved.
    SetFactories(nullptr, nullptr);
}

void TTableDestOptions::BindContext(const TAppContext& context) {
    // A factory of another kind casts to null and is treated like no destination database.
    SetFactories(dynamic_cast<TDBObjectFactory*>(context.TargetDBFactory),
                 dynamic_cast<TDBConvertObjectFactory*>(context.TargetConvertFactory));
    // Decides in AfterLoad whether a missing table or schema is tolerated.
    window_ = context.GUIMode;
}

TTableDestOptions::~TTableDestOptions() {
    FreeWriters();
}

void TTableDestOptions::SetFactories(TDBObjectFactory* dbFactory,
                                     TDBConvertObjectFactory* convertFactory) {
    // The old DBWriter came from the previous convert factory, so all writers are dropped before
    // the factories change.
    FreeWriters();
    dbFactory_ = dbFactory;
    convertFactory_ = convertFactory;
    if (dbFactory_) {
        TableStruct->SetDBObjectFactory(dbFactory_);
        // The default schema is asked for only while connected. A dictionary failure empties
        // DestSchema; when not connected, DestSchema keeps its previous value.
        if (dbFactory_->IsConnected()) {
            try {
                SchemaOptions.DestSchema = dbFactory_->GetDictionary().GetDefaultSchema();
            } catch (const std::exception&) {
                SchemaOptions.DestSchema.clear();
            }
        }
    }
    // LoadFromFile copies the schema into TableOptions again after reading it.
    TableOptions.Schema = SchemaOptions.DestSchema;
    // The matcher holds a reference to *TableStruct, which is created once in the constructor and
    // never replaced.
    DateMatcher = std::make_unique<TTableDateFormatMatcher>(*TableStruct);
    CreateWriters();
}

void TTableDestOptions::CreateWriters() {
    // Without a convert factory DBWriter stays null after FreeWriters, and ChooseWriter then
    // refuses database output.
    if (convertFactory_) DBWriter = convertFactory_->CreateWriter();
    SqlFileWriter = std::make_unique<TSqlWriter>();
}

void TTableDestOptions::FreeWriters() {
    TDestOptions::FreeWriters();
    DBWriter.reset();
    SqlFileWriter.reset();
}

void TTableDestOptions::AddItem(const TDestItemInfo& info) {
    Fields.Add(info.FieldName);
    // Only non-empty date formats and null markers get an entry.
    if (!info.DateFormat.empty()) FieldDateFormats.SetValue(info.FieldName, info.DateFormat);
    if (!info.NullValue.empty()) FieldNullValues.SetValue(info.FieldName, info.NullValue);
    if (info.Marked) MarkedFields.Add(info.FieldName);
}

void TTableDestOptions::AddItemChecked(const TDestItemInfo& info) {
    TDestItemInfo checked = info;
    // A date format is kept only for a named field that the matcher counts as a date field. For
    // example, "auto detect" on a text column is dropped.
    if (info.FieldName.empty() || !DateMatcher->IsDateField(info.FieldName))
        checked.DateFormat.clear();
    AddItem(checked);
}

void TTableDestOptions::ClearItems() {
    Fields.Clear();
    FieldDateFormats.Clear();
    FieldNullValues.Clear();
    MarkedFields.Clear();
}

std::string TTableDestOptions::DestFieldsText() const {
    std::string text;
    for (int i = 0; i < Fields.Count(); ++i) {
        const std::string& name = Fields[i];
        // Each item has four pieces, name;column type;date format;null marker, with "|" between
        // items and none after the last. It is always written with ";", so ParseDestFields reads
        // it back with ";".
        if (i) text += "|";
        text += name + ";" + TableStruct->DBFieldTypes.Value(name) + ";" +
                FieldDateFormats.Value(name) + ";" + FieldNullValues.Value(name);
    }
    return text;
}

void TTableDestOptions::ParseDestFields(const std::string& raw) {
    ClearItems();
    std::string text = Trim(raw);
    if (text.empty()) return;
    char separator = ';';
    // ";" is used whenever it appears anywhere in the text. Otherwise the first of ",", "#", "*"
    // found is used for every item; for example, "id,int,,null" is split at ",".
    if (text.find(';') == std::string::npos) {
        for (char c : {',', '#', '*'}) {
            if (text.find(c) != std::string::npos) {
                separator = c;
                break;
            }
        }
    }
    // Empty pieces are kept: "a;;b" gives three parts, and a text without the separator gives one
    // part.
    auto split = [](const std::string& s, char sep) {
        std::vector<std::string> parts;
        std::size_t start = 0;
        while (true) {
            std::size_t at = s.find(sep, start);
            parts.push_back(
                s.substr(start, at == std::string::npos ? std::string::npos : at - start));
            if (at == std::string::npos) break;
            start = at + 1;
        }
        return parts;
    };
    for (const auto& item : split(text, '|')) {
        auto pieces = split(item, separator);
        // Fewer than three pieces is refused. Three pieces (name;type;null marker) carry no date
        // format. Four or more take pieces 2 and 3, and anything after piece 3 is ignored. Piece
        // 1, the column type, is never read, because AfterLoad refills the types from the server.
        if (pieces.size() < 3)
            throw std::runtime_error("TTableDestOptions.LoadFromFile, Parse Fields Error.");
        TDestItemInfo info;
        info.FieldName = pieces[0];
        if (pieces.size() == 3) {
            info.NullValue = pieces[2];
        } else {
            info.DateFormat = pieces[2];
            info.NullValue = pieces[3];
        }
        // AddItem rather than AddItemChecked: formats from the file are kept without the matcher's
        // check, since the table structure is not filled yet at load time.
        AddItem(info);
    }
}

void TTableDestOptions::SaveToFile(const std::string& file, const std::string& section) const {
    SchemaOptions.SaveToFile(file, section);
    TableOptions.SaveToFile(file, section);
    TIniFile(file).WriteString(section, "DestFields", DestFieldsText());
}

void TTableDestOptions::LoadFromFile(const std::string& file, const std::string& section) {
    SchemaOptions.LoadFromFile(file, section);
    TableOptions.LoadFromFile(file, section);
    // Schema follows DestSchema just as SetFactories sets it.
    TableOptions.Schema = SchemaOptions.DestSchema;
    TIniFile ini(file);
    std::string fields = ini.ReadString(section, "DestFields", "");
    // Falls back to the "Fields" key when "DestFields" is missing or empty.
    if (fields.empty()) fields = ini.ReadString(section, "Fields", "");
    ParseDestFields(fields);
    // The server refuses a longer name; a session holding one is refused
    // before anything asks the server about it.
    constexpr std::size_t kMaxName = 64;
    auto tooLong = [&](const char* key, const std::string& name, const std::string& value) {
        // Names are trimmed before counting, so surrounding spaces do not count against the 64.
        if (CharCount(Trim(name)) <= kMaxName) return;
        // For schema and table the value is the name itself. For a field, the whole DestFields
        // value is shown along with an excerpt of the offending name.
        std::string which = name == value ? "is" : "names " + LogExcerpt(name, 80) + ",";
        throw TSessionFileError(fmt::format(
            "session file: {}: [{}] {}={} {} longer than the {} characters a MySQL name may have",
            file, section, key, LogExcerpt(value), which, kMaxName));
    };
    tooLong("DestSchema", SchemaOptions.DestSchema, SchemaOptions.DestSchema);
    tooLong("DestTable", TableOptions.DestTable, TableOptions.DestTable);
    // Fields are checked in order; the first one that is too long throws.
    for (const std::string& field : Fields.Items()) tooLong("DestFields", field, fields);
}

bool TTableDestOptions::Equals(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const TTableDestOptions*>(&other);
    // Fields are compared in order, together with their formats and null markers. MarkedFields and
    // the table structure are not compared.
    return o && SchemaOptions.Equals(o->SchemaOptions) && TableOptions.Equals(o->TableOptions) &&
           Fields.Items() == o->Fields.Items() &&
           FieldDateFormats.Entries() == o->FieldDateFormats.Entries() &&
           FieldNullValues.Entries() == o->FieldNullValues.Entries();
}

void TTableDestOptions::AfterLoad() {
    // Clearing first means an empty DestTable leaves an empty structure and makes no server call.
    TableStruct->Clear();
    std::string table = Trim(TableOptions.DestTable);
    if (table.empty()) return;
    TableStruct->SchemaName = Trim(SchemaOptions.DestSchema);
    TableStruct->TableName = table;
    TableStruct->LoadType = TableOptions.LoadType;
    TableStruct->UpdateKey = TableOptions.UpdateKey;
    TableStruct->ReconnectSeconds = TableOptions.ReconnectSeconds;
    TableStruct->Writers = TableOptions.Writers;
    // Without a destination database, a named table cannot be read, so the load stops here.
    if (!dbFactory_) throw std::runtime_error("No destination database for table " + table + ".");
    try {
        FillStruct(*TableStruct, *dbFactory_);
    } catch (const TMysqlError& e) {
        // In the window a session whose table (or schema) is gone still opens,
        // and its destination page asks for a table before anything runs; a
        // headless run stops here with the server's message.
        constexpr unsigned kUnknownDatabase = 1049, kNoSuchTable = 1146;
        // Any other server error rethrows, and so does any error in a headless run.
        if (!window_ || (e.Code != kUnknownDatabase && e.Code != kNoSuchTable)) throw;
        TLog::Global().Debug("The session's table is not there: " + std::string(e.what()));
        TableStruct->DBFieldNames.Clear();
        TableStruct->FieldNames.Clear();
        TableStruct->FieldTypes.clear();
        return;
    }
    // Listed fields narrow the structure to the session's fields, with their formats and null
    // markers. With none listed, it keeps every column the server reported.
    if (!Fields.Empty()) {
        TableStruct->SetFieldNames(Fields.Items());
        TableStruct->DateFormats = FieldDateFormats;
        TableStruct->NullValues = FieldNullValues;
    }
}

void TTableDestOptions::ChooseWriter() {
    // "SQL File" output with an empty file name falls through to the database writer.
    if (IsSqlFileOutput() && !TableOptions.SaveToSqlFile.empty()) {
        SqlFileWriter->SetFileNameTemplate(TableOptions.SaveToSqlFile);
        SqlFileWriter->Encoding = TableOptions.SqlToSqlEncoding;
        SqlFileWriter->SetTableStruct(TableStruct.get());
        CurrentWriter = SqlFileWriter.get();
        return;
    }
    if (!DBWriter)
        throw std::runtime_error("No database writer: not logged on to the destination.");
    // The writer gets a raw pointer to TableStruct, which this object owns.
    DBWriter->SetTableStruct(TableStruct.get());
    CurrentWriter = DBWriter.get();
}

bool TTableDestOptions::WritesRows() const {
    // "Struct Only" is none of the four load types LoadFromFile produces, so only a value set in
    // memory makes this false.
    return TableOptions.LoadType != "Struct Only";
}

std::string TTableDestOptions::GetTargetDescription() const {
    if (IsSqlFileOutput()) return TableOptions.SaveToSqlFile;
    // Without a factory the title is empty; for example, "DB: , Table: shop.orders".
    std::string title = dbFactory_ ? dbFactory_->GetLogon().GetConnectionTitle() : "";
    std::string schema = Trim(SchemaOptions.DestSchema);
    return "DB: " + title + ", Table: " + (schema.empty() ? "" : schema + ".") +
           Trim(TableOptions.DestTable);
}

std::string TTableDestOptions::GetTableName() const {
    return Trim(TableOptions.DestTable);
}

void TTableDestOptions::SetAllFieldsAutoDetect() {
    std::vector<std::string> names = TableStruct->DBFieldNames.Items();
    // Appends to the fields already listed without clearing them. "auto detect" survives only on
    // the columns the matcher counts as date fields.
    for (const auto& name : names) AddItemChecked({name, "auto detect", "", false});
}

std::string TTableDestOptions::GetDescription() const {
    std::string text = TDataConvertModel::GetDescription() + "\r\nSelected Field Type:\r\n";
    // First the types of the chosen fields, then the database type of every column the server
    // reported.
    for (const auto& [name, type] : TableStruct->GetFieldTypeNames())
        text += name + "=" + type + "\r\n";
    text += "Dest All Field DB Type:\r\n";
    for (const auto& [name, type] : TableStruct->DBFieldTypes) text += name + "=" + type + "\r\n";
    return text;
}

}  // namespace velmora
