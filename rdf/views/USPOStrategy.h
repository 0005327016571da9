#pragma once
// One row per statement: subject, predicate, object (and graph_name for N-Quads).

#include "rdf/views/URdfDataModeStrategy.h"

namespace velmora {

class TSPOStrategy : public TRdfDataModeStrategy {
public:
    using TRdfDataModeStrategy::TRdfDataModeStrategy;

    void PrepareColumns() override;
    std::int64_t GetRecordCount() override;
    void LoadSample(int n) override;
    void OpenQuery() override;
    void CloseQuery() override;

    // "subject,predicate,object", plus ",graph_name" for kind "nquads".
    std::string ColumnText() const;
};

}  // namespace velmora
