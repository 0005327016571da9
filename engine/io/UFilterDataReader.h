#pragma once
// A reader that stands in front of another one and forwards to it. The inner
// reader is not owned and must outlive the wrapper.
//
// A wrapper is always opened in full: OpenDefault and OpenFirst open the inner
// reader with Open, never for a sample.

#include "engine/io/UDataReader.h"

namespace velmora {

class TFilterDataReader : public TDataReader {
public:
    explicit TFilterDataReader(TDataReader& inner) : inner_(&inner) {}

    std::int64_t RecNo() const override { return inner_->RecNo(); }
    std::string GetCurrentRowText() const override { return inner_->GetCurrentRowText(); }
    bool HasColumnNames() const override { return inner_->HasColumnNames(); }
    // "FilterDataReader class " + class name + CR LF + " " + the inner description.
    std::string GetClassDescription() const override;
    void Open() override { inner_->Open(); }
    void Close() override { inner_->Close(); }
    void OpenDefault() override { Open(); }
    void OpenFirst(int count) override { Open(); }
    void GotoIndex(std::int64_t index) override { inner_->GotoIndex(index); }
    bool HasNext() override { return inner_->HasNext(); }
    void Next() override { inner_->Next(); }
    std::string GetColumnName(int index) const override { return inner_->GetColumnName(index); }
    std::string_view GetValue(int index) override { return inner_->GetValue(index); }
    std::string_view FilteredValue(int index) override { return inner_->FilteredValue(index); }
    bool IsNull(int index) override { return inner_->IsNull(index); }
    std::int64_t GetTotalRows() override { return inner_->GetTotalRows(); }
    int GetColumnCount() const override { return inner_->GetColumnCount(); }
    void CheckColumnsForRun() const override { inner_->CheckColumnsForRun(); }
    // Passed through: hiding that the inner total is only an estimate would make
    // the converter stop at the estimate and drop the rows after it.
    bool IsStreaming() const override { return inner_->IsStreaming(); }
    std::int64_t SkippedRecords() override { return inner_->SkippedRecords(); }
    std::string GetDescription() const override { return inner_->GetDescription(); }
    std::string GetBadFileName() const override { return inner_->GetBadFileName(); }
    int ValueListCount() const override { return inner_->ValueListCount(); }
    std::string ValueListName(int list) const override { return inner_->ValueListName(list); }
    std::string_view ValueListKey() const override { return inner_->ValueListKey(); }
    const std::vector<std::string>& ValueList(int list) const override {
        return inner_->ValueList(list);
    }

    TDataReader& Inner() const { return *inner_; }

private:
    TDataReader* inner_;  // not owned
};

}  // namespace velmora
