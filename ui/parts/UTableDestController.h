#pragma once
// The table destination of the destination page: the schema part and the
// table part over one TTableDestOptions. A change of the table part lets the
// options read the chosen table's structure again and goes up to the
// destination area; a change of the schema only makes the table part list
// that schema's tables.

#include <memory>

#include "ui/parts/UDestSetController.h"

namespace velmora {

class TDestSchemaController;
class TDestTableController;
class TTableDestOptions;

class TTableDestController : public TDestController {
public:
    TTableDestController();
    ~TTableDestController() override;

    // Requires a TTableDestOptions: the schema part gets its schema options,
    // the table part its table options.
    void SetOptions(TDataConvertModel* options) override;
    void SetSource(TSourceOptions* source) override;
    // Requires a TTableDestUIPackage: each part gets its own controls.
    void InitUIForSubControllers() override;
    void SourceChanged() override;
    // The SQL file in the file viewer when the rows went into one; otherwise a
    // modal SQL window that selects the table's rows. Both free themselves
    // when closed.
    void ViewDestination() override;

    TDestSchemaController& SchemaController() const { return *schema_; }
    TDestTableController& TableController() const { return *table_; }

private:
    void SchemaChanged();

    TTableDestOptions* dest_ = nullptr;
    std::unique_ptr<TDestSchemaController> schema_;
    std::unique_ptr<TDestTableController> table_;
};

}  // namespace velmora
