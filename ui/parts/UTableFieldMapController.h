#pragma once
// The column map of the destination page: one grid row per source column,
// with its "Include" box, its name, the table field it goes to (a pick list of
// the table's fields), a date format and the text that stands for NULL; for
// the Relational view of an RDF file also how the column holds several values
// ("Several Values": Join, First, Json, Table), and a warning icon on each
// column whose profile (read in the background) has a flag, said in its tooltip.
//
// The grid is rebuilt from the source after every source or destination
// change and mapped automatically (same name ignoring case, then the name
// with ".", ":", "\" and "/" as "_", then by position when the table has as
// many fields as the source has columns). What the user sets in it reaches the
// models only through SaveOptions (the page's "Next" commits it).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/parts/UDataConvertView.h"
#include "ui/parts/UPartControllers.h"
#include "ui/parts/UProfileJob.h"

class QTableWidget;

namespace velmora {

class TFieldMapUIPackage;
class TFileSourceOptions;
class TRdfSourceOptions;
class TTableDestOptions;

class TFieldMapView : public TDataConvertView {
public:
    enum TColumn { kInclude, kFileColumn, kFieldName, kDataFormat, kNullIf, kMultiValues };

    // The package must outlive the view. "Select All" and "Select None" tick
    // or clear every "Include" and report a change; an optional
    // "cbMapColumns" shows the grid and its buttons only while ticked.
    TFieldMapView(TFieldMapUIPackage& package, TDialogs& dialogs);

    // The three messages of the page, the row in question selected.
    bool IsValid() override;
    virtual std::string GetDestField(int row) const = 0;
    virtual void SetDestField(int row, const std::string& name) = 0;
    bool IsMarked(int row) const { return false; }
    void SetMarked(int row, bool marked) {}

    // Row access for the controller.
    int RowCount() const;
    void SetRowCount(int rows);
    bool Included(int row) const;
    void SetIncluded(int row, bool included);
    std::string Cell(int row, TColumn column) const;
    void SetCell(int row, TColumn column, const std::string& text);
    // The warning icon and tooltip of a row's column name (none for empty words).
    void SetFlags(int row, const std::string& words);
    std::string Flags(int row) const;
    // Whether the mapping is on (always, without "cbMapColumns").
    bool MappingOn() const;
    void SetMappingOn(bool on);

    QTableWidget* Grid() const;
    TFieldMapUIPackage& Package() const { return package_; }

private:
    void SetAllIncluded(bool included);
    void ShowMapping();
    TFieldMapUIPackage& package_;
};

// The "Table Field" cells offer the destination table's fields; a name that is
// not one of them reads back as no field. Choosing a name proposes its format.
class TTableFieldMapView : public TFieldMapView {
public:
    TTableFieldMapView(TFieldMapUIPackage& package, TDialogs& dialogs);
    ~TTableFieldMapView() override;

    std::string GetDestField(int row) const override;
    void SetDestField(int row, const std::string& name) override;

    void SetFieldChoices(const std::vector<std::string>& names);
    const std::vector<std::string>& FieldChoices() const { return fields_; }
    // Hides the format column and widens the name columns when empty.
    void SetFormatChoices(const std::vector<std::string>& formats);
    void ShowNullIfColumn(bool shown);
    void ShowMultiValuesColumn(bool shown);

    // Called with the row whose "Table Field" the user chose.
    std::function<void(int row)> OnFieldChosen;

private:
    std::vector<std::string> fields_;
    std::vector<std::string> formats_;
};

class TTableFieldMapController : public TFieldMapController {
public:
    ~TTableFieldMapController() override;
    std::unique_ptr<TDataConvertView> CreateView() override;
    void SetDestOptions(TDestOptions* dest) override;

    // The grid into the models: the included rows become the source's
    // selected columns and the destination's fields, in grid order.
    void SaveOptions() override;
    // The models into the grid; a stored field outside the destination's
    // stored items fails the load.
    void LoadOptions() override;
    // When an update key is set, an included row must map to it.
    bool CheckOptions() override;

    // The format detected in source column `row` when name is a date-time
    // field of the table; empty otherwise.
    std::string SuggestFormat(const std::string& fieldName, int row);
    // One row per source column, included, mapped to nothing, NULLIF "NULL".
    void FillSourceRows();
    // The table's field names as the pick list.
    void FillDestChoices();
    void RefreshFromSource() override;
    void RefreshFromDest() override;
    // Maps every row automatically (see the header comment).
    void AutoMap();

    TTableFieldMapView& MapView() const { return static_cast<TTableFieldMapView&>(*View); }

    // The profile the flags come from, once read (null before).
    const TClassProfile* Profile() const { return profile_ ? &*profile_ : nullptr; }
    // Called when the flags are shown (for tests: the profile is read on a
    // worker thread).
    std::function<void()> OnFlagsShown;

private:
    TFileSourceOptions* FileSource() const;
    // The RDF source in the Relational view; null for any other.
    TRdfSourceOptions* RelationalSource() const;
    // Profiles the source's class in the background, once per file and class,
    // and marks the rows when it is read.
    void StartProfile();
    void ShowFlags();
    TTableDestOptions* table_ = nullptr;
    std::shared_ptr<TProfileJob> profileJob_;
    std::string profileKey_;  // file and class of the profile read or being read
    std::optional<TClassProfile> profile_;
};

}  // namespace velmora
