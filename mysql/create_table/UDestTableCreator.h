#pragma once
// The two ways to a new table: from the destination page, with the columns and
// types decided over the source's values (TDestTableCreator), and from the
// database browser, with an empty form (TNewTableCreator). Each use makes its
// own helper, table creator, script runner and command and frees them after.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/values/UNameList.h"

namespace velmora {

class TCreateTableForm;
class TDBDictionary;
class TMysqlConnection;
class TSourceOptions;

// A table made for rows whose first column is a subject gets a key on it: the
// subject itself (NOT NULL, a varchar wide enough) when the longest one fits
// an index of `limit` characters, else a stored generated column with the
// subject's SHA-256 under a unique index.
void AddSubjectKey(TCreateTableForm& form, std::int64_t longest, std::int64_t limit);

class TDestTableCreator {
public:
    // The connection and dictionary are not owned; the dictionary may be null.
    TDestTableCreator(TMysqlConnection& connection, TDBDictionary* dictionary,
                      std::string kind = "Mysql");

    // The column types the source decides over all its values (or, for a
    // source that cannot, the field types of its sample rows as prepared)
    // become the columns of `kind`, each with its reason; the form suggests
    // `itemName` as the table name. Returns whether the table was created.
    bool CreateTable(TSourceOptions& source, const std::string& itemName);
    // The form's table name when it closed.
    const std::string& TableName() const { return tableName_; }

    // Shows the form (see TCreateTableCommand::ShowDialog).
    std::function<void(TCreateTableForm&)> ShowDialog;
    // The "DefaultFieldType" setting: the type of text columns and of columns
    // without one; empty: the database kind's own.
    std::string DefaultFieldType;

protected:
    // Runs a command over fresh objects; fieldTypes: name -> field type name,
    // null for an empty form; with reasons, name -> column type decided already.
    bool Run(const std::string& suggestedName, const TNameValueList* fieldTypes,
             std::optional<std::vector<std::string>> reasons = std::nullopt);

    TMysqlConnection& connection_;
    TDBDictionary* dictionary_;
    std::int64_t subjectKeyLength_ = -1;  // of the source being created for
    std::string kind_;
    std::string tableName_;
};

// The database browser's "Create Table": an empty form; the final table name
// is returned to the caller through TableName.
class TNewTableCreator : public TDestTableCreator {
public:
    using TDestTableCreator::TDestTableCreator;
    bool Run() { return TDestTableCreator::Run("", nullptr); }
};

}  // namespace velmora
