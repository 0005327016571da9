#pragma once
// Where and how the rows of a session go: the MySQL schema and table, the load
// type ("Append", "Replace", "Update", "Upsert"), the update key, the fields
// with their date formats and null markers, and whether the statements go to
// the database or into an SQL file.
//
// Session keys, in the order written: "DestSchema", "DestTable", "LoadType"
// (0 Append, 1 Replace, 2 Update, 3 Upsert), "UpdateKey", "SaveTo" ("Database
// Table" or "SQL File"), "SaveToSqlFile", "SqlToSqlEncoding", "DestFields"
// (items name;column type;date format;null marker joined by "|"),
// "ReconnectSeconds" and "Writers" (written only when set).

#include <memory>
#include <string>
#include <vector>

#include "engine/session/UDestOptions.h"
#include "engine/values/UNameList.h"

namespace velmora {

class TDBTableStruct;
class TDBObjectFactory;
class TDBConvertObjectFactory;
class TUniDBWriter;
class TSqlWriter;
class TTableDateFormatMatcher;

// Reads the existing destination table: its column types (dictionary) and its
// columns with their field types (an empty select). The server's error passes
// to the caller when the table cannot be read.
void FillStruct(TDBTableStruct& table, TDBObjectFactory& factory);

struct TDestItemInfo {
    std::string FieldName;
    std::string DateFormat;
    std::string NullValue;
    bool Marked = false;
};

class TDestSchemaOptions : public TDataConvertModel {
public:
    void SaveToFile(const std::string& file, const std::string& section) const override;
    void LoadFromFile(const std::string& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    std::string DestSchema;
};

class TDestTableOptions : public TDataConvertModel {
public:
    void SaveToFile(const std::string& file, const std::string& section) const override;
    void LoadFromFile(const std::string& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;

    // "LoadType" number of a load type; -1 for any other text.
    static int LoadTypeNumber(const std::string& loadType);

    std::string Schema;
    std::string DestTable;
    std::string LoadType;
    std::string UpdateKey;
    int ReconnectSeconds = -1;  // "ReconnectSeconds"; -1 (absent): the default
    // "Writers": connections writing batches at once, 1 to kMaxWriters.
    static constexpr int kMaxWriters = 16;
    int Writers = 1;
    std::string SaveTo;
    std::string SaveToSqlFile;
    std::string SqlToSqlEncoding;
};

class TTableDestOptions : public TDestOptions {
public:
    static constexpr const char* kSaveToTable = "Database Table";
    static constexpr const char* kSaveToSqlFile = "SQL File";

    // The destination's database objects come from the application's target
    // factories (may be null in tests of the keys alone).
    TTableDestOptions();
    ~TTableDestOptions() override;

    void SaveToFile(const std::string& file, const std::string& section) const override;
    void LoadFromFile(const std::string& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    // Refills the table structure from the server (also before every run).
    void AfterLoad() override;
    std::string GetDescription() const override;

    void CreateWriters() override;
    void FreeWriters() override;
    void ChooseWriter() override;
    bool WritesRows() const override;
    std::string GetTargetDescription() const override;
    std::string GetTableName() const override;
    void SetAllFieldsAutoDetect() override;
    bool ListsItsFields() const override { return !Fields.Empty(); }

    // Fields.
    void AddItem(const TDestItemInfo& info);
    void AddItemChecked(const TDestItemInfo& info);
    void ClearItems();
    int FieldCount() const { return Fields.Count(); }
    bool IsSqlFileOutput() const { return TableOptions.SaveTo == kSaveToSqlFile; }

    // Parses a "DestFields" text; throws "TTableDestOptions.LoadFromFile, Parse Fields Error.".
    void ParseDestFields(const std::string& text);
    std::string DestFieldsText() const;

    // Where the destination objects come from (not owned).
    void SetFactories(TDBObjectFactory* dbFactory, TDBConvertObjectFactory* convertFactory);
    // The factories of the application's target database.
    void BindContext(const TAppContext& context) override;

    TNameList Fields;
    TNameValueList FieldDateFormats;
    TNameValueList FieldNullValues;
    TNameList MarkedFields;
    TDestSchemaOptions SchemaOptions;
    TDestTableOptions TableOptions;
    std::unique_ptr<TDBTableStruct> TableStruct;
    std::unique_ptr<TUniDBWriter> DBWriter;
    std::unique_ptr<TSqlWriter> SqlFileWriter;
    std::unique_ptr<TTableDateFormatMatcher> DateMatcher;

private:
    TDBObjectFactory* dbFactory_ = nullptr;
    TDBConvertObjectFactory* convertFactory_ = nullptr;
    bool window_ = false;  // bound to the window's context
};

}  // namespace velmora
