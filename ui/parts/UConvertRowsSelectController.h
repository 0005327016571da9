#pragma once
// Which rows a run converts: "All", or "Part" with a number of rows and of
// leading rows to skip (shown only for "Part").

#include "ui/parts/UDataConvertController.h"
#include "ui/parts/UDataConvertView.h"

namespace velmora {

class TConvertRowsSelectOptions;
class TConvertRowsSelectUIPackage;

class TConvertRowsSelectView : public TDataConvertView {
public:
    // Chooses the first item ("All") and hides the row numbers.
    TConvertRowsSelectView(TConvertRowsSelectUIPackage& package, TDialogs& dialogs);
    // Shows the row numbers exactly when an item other than the first is chosen.
    void ShowPartControls();

    TConvertRowsSelectUIPackage& Package() const { return package_; }

private:
    TConvertRowsSelectUIPackage& package_;
};

class TConvertRowsSelectController : public TDataConvertController {
public:
    std::unique_ptr<TDataConvertView> CreateView() override;
    // Requires a TConvertRowsSelectOptions.
    void SetOptions(TDataConvertModel* options) override;
    // The type's text; the rows to load (0 for "All"); the rows to skip.
    void SaveOptions() override;
    // The item equal to the type (ignoring case), the row numbers shown for
    // "part", and both numbers.
    void LoadOptions() override;

private:
    TConvertRowsSelectView& RowsView() const { return static_cast<TConvertRowsSelectView&>(*View); }
    TConvertRowsSelectOptions* rows_ = nullptr;
};

}  // namespace velmora
