#pragma once
// Fills the create-table form for a new table and shows it: the schemas of the
// dictionary, the suggested table name (cleaned), and the columns with their
// types from the helper (or, for a source without a sample, its names with the
// default type).

#include <functional>
#include <string>

#include "engine/values/UNameList.h"
#include "mysql/create_table/UCreateTableForm.h"

namespace velmora {

class TDBDictionary;
class TTableCreateHelper;
class TTableCreator;

class TCreateTableCommand {
public:
    // None of the three is owned; the dictionary may be null (no schema list).
    TCreateTableCommand(TTableCreator& creator, TTableCreateHelper& helper,
                        TDBDictionary* dictionary);

    // Fills the form and hands it to ShowDialog, which returns when the dialog
    // is closed (OK pressed with success, or Cancel). Returns whether the table
    // was created; false without a dialog.
    bool ShowForCreation();

    TCreateTableForm& Form() { return form_; }

    // name -> column type, as the form was filled.
    TNameValueList Fields{true};
    // Shows the form modally (the window's dialog; the command line's typed
    // answers).
    std::function<void(TCreateTableForm&)> ShowDialog;
    // Called once the form is filled, before ShowDialog: what the filler
    // knows beyond the column types (a key, say).
    std::function<void(TCreateTableForm&)> AfterFill;

private:
    // Fields from the helper: its column types, else its bare names with the
    // default type ("Field_<n>" for an empty name, "<name>_<k>" for a repeat).
    void FillFields();

    TTableCreator& creator_;
    TTableCreateHelper& helper_;
    TDBDictionary* dictionary_;
    TCreateTableForm form_;
};

}  // namespace velmora
