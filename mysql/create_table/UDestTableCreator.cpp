/*
 * Creates the destination table for an import. CreateTable derives a name-to-type list, either
 * from the source's decided column types or from its sampled rows. Run wraps that list in a
 * helper, a creator for kind_ bound to the connection through an executor, and a
 * TCreateTableCommand whose dialog it shows. When the source reports a subject key length,
 * AddSubjectKey reshapes the filled form so the first column gets a key. Run records the form's
 * table name in tableName_ whatever the outcome.
 */
#include "mysql/create_table/UDestTableCreator.h"

#include <algorithm>

#include "engine/io/UTableStruct.h"
#include "engine/session/USourceOptions.h"
#include "mysql/connect/UMysqlConnection.h"
#include "mysql/create_table/UCreateTableCommand.h"
#include "mysql/create_table/UCreateTableForm.h"
#include "mysql/create_table/UTableCreateHelper.h"
#include "mysql/create_table/UTableCreator.h"
#include "mysql/read/USqlExecutor.h"

namespace velmora {

TDestTableCreator::TDestTableCreator(TMysqlConnection& connection, TDBDictionary* dictionary,
                                     std::string kind)
    : connection_(connection), dictionary_(dictionary), kind_(std::move(kind)) {}

namespace {

// Velmora makes its tables in utf8mb4: InnoDB's 3072 bytes of a key are
// 768 characters.
constexpr std::int64_t kKeyChars = 768;

}  // namespace

// The first column is the subject and always becomes NOT NULL. If its longest value fits within
// limit, it becomes the primary key: with limit 768, a longest value of 40 gives varchar(255) and
// one of 500 gives varchar(768). A longer subject becomes text, and a stored SHA-256 column
// "<name>_hash" with the unique index "uk_<name>_hash" is appended.
void AddSubjectKey(TCreateTableForm& form, std::int64_t longest, std::int64_t limit) {
    if (form.Columns.empty()) return;
    TColumnRow& subject = form.Columns.front();
    subject.NotNull = true;
    if (longest <= limit) {
        // Every subject fits an index: the subject itself is the key.
        subject.Type = "varchar(" + std::to_string(std::max<std::int64_t>(longest, 255)) + ")";
        if (longest > 255) subject.Type = "varchar(" + std::to_string(limit) + ")";
        subject.PrimaryKey = true;
        return;
    }
    // A subject longer than any key: its hash is, in a column the server
    // keeps (a generated column cannot be a primary key in MariaDB, a unique
    // one serves Upsert as well).
    subject.Type = "text";
    TColumnRow hash;
    hash.Name = subject.Name + "_hash";
    hash.Type = "char(64) as (sha2(`" + subject.Name + "`, 256)) stored";
    form.Columns.push_back(hash);
    form.Indexes.push_back({"uk_" + hash.Name, hash.Name, "UNIQUE"});
}

bool TDestTableCreator::CreateTable(TSourceOptions& source, const std::string& itemName) {
    subjectKeyLength_ = source.SubjectKeyLength();
    std::vector<TColumnTypeChoice> choices = source.DecideColumnTypes();
    if (!choices.empty()) {
        std::vector<std::string> names = source.GetOriginColumnNames();
        TNameValueList types{true};
        std::vector<std::string> reasons;
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Names beyond the list of choices get an empty choice. An empty type, or a plain
            // varchar(255) when DefaultFieldType is set, becomes DefaultFieldType, or varchar(255)
            // when that setting is empty.
            TColumnTypeChoice choice = i < choices.size() ? choices[i] : TColumnTypeChoice{};
            // The setting replaces the plain text type, as it does for sampled columns.
            if (choice.SqlType.empty() ||
                (choice.SqlType == "varchar(255)" && !DefaultFieldType.empty()))
                choice.SqlType = DefaultFieldType.empty() ? "varchar(255)" : DefaultFieldType;
            types.Add(names[i], choice.SqlType);
            reasons.push_back(choice.Reason);
        }
        return Run(itemName, &types, std::move(reasons));
    }
    // Without decided types, the types come from the sampled rows. Any column the source reports
    // at the same position as holding JSON is forced to json.
    TTableStruct sample;
    sample.SetFieldNames(source.GetOriginColumnNames());
    sample.ReadSourceSampleForFieldTypes(source.GetSampleRows());
    TNameValueList types = sample.GetFieldTypeNames();
    for (int i = 0; i < types.Count(); ++i)
        if (source.HoldsJson(i)) types.SetValueAt(i, "json");
    return Run(itemName, &types);
}

bool TDestTableCreator::Run(const std::string& suggestedName, const TNameValueList* fieldTypes,
                            std::optional<std::vector<std::string>> reasons) {
    TTableCreateHelper helper;
    helper.TypeMap.DefaultStringType = DefaultFieldType;
    // Reasons travel only on the decided-types path. With no fieldTypes the helper is left
    // unprepared, and FillFields then uses its bare names.
    if (fieldTypes && reasons)
        helper.PrepareColumnTypes(*fieldTypes, std::move(*reasons), kind_);
    else if (fieldTypes)
        helper.Prepare(*fieldTypes, kind_);
    helper.SuggestedTableName = suggestedName;
    std::unique_ptr<TTableCreator> creator = CreateTableCreator(kind_);
    creator->UseDefaultFieldType(DefaultFieldType);
    TUniSqlExecutor executor(&connection_);
    creator->SetExecutor(&executor);
    // The backslash-escape mode is read only from a live connection; otherwise the creator keeps
    // its own setting.
    if (connection_.Connected()) creator->SetBackslashEscapes(connection_.BackslashEscapes());
    TCreateTableCommand command(*creator, helper, dictionary_);
    command.ShowDialog = ShowDialog;
    if (subjectKeyLength_ >= 0)
        command.AfterFill = [&](TCreateTableForm& form) {
            AddSubjectKey(form, subjectKeyLength_, kKeyChars);
        };
    bool created = command.ShowForCreation();
    tableName_ = command.Form().TableName;
    return created;
}

}  // namespace velmora
