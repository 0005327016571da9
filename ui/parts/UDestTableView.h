#pragma once
// The destination page's schema and table parts. The schema part lists the
// server's schemas; the table part lists the chosen schema's tables and holds
// the load type, the update key, the choice between the table and an SQL
// file, and the way to a new table (the create-table dialog over the source's
// sample).
//
// Both views read the server through the destination dictionary of the
// session object factory's target database, which must be connected while the
// page lives; a view that finds none raises "No destination database.".

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/parts/UDataConvertController.h"
#include "ui/parts/UDataConvertView.h"
#include "ui/parts/UDestSetController.h"

namespace velmora {

class TCreateTableForm;
class TDBDictionary;
class TDestSchemaOptions;
class TDestSchemaUIPackage;
class TDestTableCreator;
class TDestTableOptions;
class TDestTableUIPackage;

class TDestSchemaView : public TDataConvertView {
public:
    // Lists the schemas (the label and box hidden for a server without them)
    // and selects the connection's current database. The package and the
    // dictionary must outlive the view.
    TDestSchemaView(TDestSchemaUIPackage& package, TDBDictionary& dictionary, TDialogs& dialogs);

    // Selects the schema equal to name (ignoring case); the first one when a
    // non-empty name is not listed. Refills the table list when the page has one.
    void SetSchema(const std::string& name);
    std::string Schema() const;

    TDestSchemaUIPackage& Package() const { return package_; }

private:
    void FillTableList();

    TDestSchemaUIPackage& package_;
    TDBDictionary& dictionary_;
};

class TDestSchemaController : public TDataConvertController {
public:
    std::unique_ptr<TDataConvertView> CreateView() override;
    // Requires a TDestSchemaOptions.
    void SetOptions(TDataConvertModel* options) override;
    void SaveOptions() override;
    // Selects the stored schema. When the server no longer has it, the schema
    // that got selected instead is stored and reported as a change, so that
    // the table part lists that schema's tables.
    void LoadOptions() override;

    TDestSchemaView& SchemaView() const { return static_cast<TDestSchemaView&>(*View); }

private:
    TDestSchemaOptions* schema_ = nullptr;
};

class TDestTableView : public TDataConvertView {
public:
    // Lists the tables of the connection's current database. The package and
    // the dictionary must outlive the view; the creator uses the dictionary's
    // connection.
    TDestTableView(TDestTableUIPackage& package, TDBDictionary& dictionary, TDialogs& dialogs);
    ~TDestTableView() override;

    // Lists the tables of a schema other than the current one, keeping the
    // chosen table when the new schema has it.
    void SetSchema(const std::string& name);
    // Selects the table equal to name (ignoring case; none when absent) and
    // lists its update key choices.
    void SetTable(const std::string& name);
    // The unique key columns first, then the other columns.
    void FillUpdateKeys();
    // The update key is shown for "Update" and "Upsert" only.
    void ShowUpdateKey();
    // With Update or Upsert and no key chosen, chooses the table's first
    // unique key (the subject of a table made from a Relational view).
    void OfferUpdateKey();
    // The SQL file controls are enabled for "SQL File" only.
    void EnableSqlFile();
    // "Create New Table": the create-table dialog over the source's sample,
    // in the current schema; selects the new table. True when one was created.
    bool NewTable();
    // "Refresh Tables": lists the tables again, keeping the chosen one.
    void RefreshTables();

    // Checks the page (see TDestTableController::IsValid's messages).
    bool IsValid() override;

    // The source the new table is made for (not owned; may be null).
    void SetSource(TSourceOptions* source) { source_ = source; }
    TDestTableCreator& Creator() const { return *creator_; }
    // Shows the create-table form modally (tests act on it instead).
    std::function<void(TCreateTableForm& form)> ShowTableDialog;
    TDestTableUIPackage& Package() const { return package_; }
    const std::string& CurrentSchema() const { return schema_; }

private:
    void FillTables();

    TDestTableUIPackage& package_;
    TDBDictionary& dictionary_;
    std::string schema_;
    std::string offeredKey_;  // the table's first unique key column; empty for none
    std::unique_ptr<TDestTableCreator> creator_;
    TSourceOptions* source_ = nullptr;
};

class TDestTableController : public TDestController {
public:
    std::unique_ptr<TDataConvertView> CreateView() override;
    // Requires a TDestTableOptions.
    void SetOptions(TDataConvertModel* options) override;
    void SetSource(TSourceOptions* source) override;
    void SaveOptions() override;
    void LoadOptions() override;
    // Selects the table named after the source; a change when one is selected.
    void SourceChanged() override;
    // Shown by the table destination, which knows the whole destination.
    void ViewDestination() override {}

    TDestTableView& TableView() const { return static_cast<TDestTableView&>(*View); }

private:
    TDestTableOptions* table_ = nullptr;
};

}  // namespace velmora
