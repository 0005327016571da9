/*
 * Wires the table destination's schema and table sub-controllers to one TTableDestOptions, keeps
 * the table options' schema in step with the schema part, and opens the written result for
 * viewing. The constructor routes schema changes to SchemaChanged and table changes to
 * ViewChanged. SetOptions, SetSource and InitUIForSubControllers then give each part its model,
 * the source and its controls. SetOptions must run before SchemaChanged or ViewDestination, since
 * both read dest_.
 */
#include "ui/parts/UTableDestController.h"

#include <QGuiApplication>
#include <QScreen>

#include "mysql/read/UDBDictionary.h"
#include "mysql/write/UDBObjectFactory.h"
#include "mysql/write/UTableDestOptions.h"
#include "ui/database/UFileViewerForm.h"
#include "ui/database/USqlForm.h"
#include "ui/parts/UDestTableView.h"
#include "ui/parts/UPartServices.h"
#include "ui/parts/UUIPackage.h"

namespace velmora {

namespace {

// Application-modal, centred, freed when closed.
void ShowModalWindow(QWidget* window) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    // The size is set before centring, so the move uses the final rectangle.
    window->resize(900, 600);
    // Without a primary screen the window keeps its default position.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
    window->show();
}

}  // namespace

TTableDestController::TTableDestController()
    : schema_(std::make_unique<TDestSchemaController>()),
      table_(std::make_unique<TDestTableController>()) {
    schema_->OnChange = [this](QObject*) { SchemaChanged(); };
    table_->OnChange = [this](QObject* sender) { ViewChanged(sender); };
    // Only the table part's changes reach the destination area; schema changes stay inside this
    // controller.
    SubControllers = {schema_.get(), table_.get()};
}

TTableDestController::~TTableDestController() = default;

void TTableDestController::SetOptions(TDataConvertModel* options) {
    dest_ = &CheckedCast<TTableDestOptions>(options, "TDataConvertModel", "TTableDestOptions");
    TDestController::SetOptions(options);
    schema_->SetOptions(&dest_->SchemaOptions);
    table_->SetOptions(&dest_->TableOptions);
}

void TTableDestController::SetSource(TSourceOptions* source) {
    TDestController::SetSource(source);
    table_->SetSource(source);
}

void TTableDestController::InitUIForSubControllers() {
    auto& part = CheckedCast<TTableDestUIPackage>(UIPackage, "TUIPackage", "TTableDestUIPackage");
    // Services are copied before Init, so both parts have them while binding their controls.
    schema_->Services = Services;
    table_->Services = Services;
    schema_->Init(&part.Schema);
    table_->Init(&part.Table);
    // The source is passed again after Init, so the table part gets the current source once it is
    // bound to its controls.
    table_->SetSource(Source);
}

void TTableDestController::SchemaChanged() {
    // The model takes the new schema first, then the table view's list follows it.
    dest_->TableOptions.Schema = dest_->SchemaOptions.DestSchema;
    table_->TableView().SetSchema(dest_->SchemaOptions.DestSchema);
}

void TTableDestController::SourceChanged() {
    table_->SourceChanged();
}

void TTableDestController::ViewDestination() {
    if (dest_->IsSqlFileOutput()) {
        // The viewer is owned by Qt once shown, because ShowModalWindow sets WA_DeleteOnClose.
        auto* viewer = new TFileViewerForm();
        viewer->LoadFile(dest_->TableOptions.SaveToSqlFile);
        ShowModalWindow(viewer);
        return;
    }
    TDBObjectFactory& target = Services->TargetDB();
    auto* window = new TSqlForm(target.GetConnection(), Dialogs());
    window->SetSql(target.GetDictionary().GetSelectAllSql(dest_->SchemaOptions.DestSchema,
                                                          dest_->TableOptions.DestTable));
    ShowModalWindow(window);
    // The query runs only after the window is shown.
    window->Run();
}

}  // namespace velmora
