/*
 * Drives one conversion item. Execute wraps the row loop between Init and Finish. Before each row
 * RunLoop checks HasNext, then ShouldStop, so a Stop call or a spent error budget ends the run
 * between rows. Counts are reset for each run, and ConvertedRows is worked out again from RecNo
 * after every row.
 */
#include "engine/UIterativeConverter.h"

#include <algorithm>

#include "engine/UConvertUtil.h"
#include "log/ULog.h"

namespace velmora {

void TIterativeConverter::StartConvert() {
    Stopped = false;
    ErrorLogCount = 0;
    CalcTotalRows();
    Status.Start();
}

void TIterativeConverter::EndConvert() {
    if (!Stopped && Status.ErrorRows == 0 && Status.ConvertedRows != Status.TotalRows)
        Status.TotalRows = Status.ConvertedRows;
    Status.End();
}

bool TIterativeConverter::ShouldStop() {
    if (Stopped) return true;
    if (ErrorsToAllow > 0 && Status.ErrorRows > ErrorsToAllow) {
        Status.Message = "Maxinum error count (" + std::to_string(ErrorsToAllow) + ") exceeded. ";
        TLog::Global().Info(Status.Message);
        Status.OnMessage();
        return true;
    }
    // An unknown total (-1) bounds nothing: such a reader ends with HasNext.
    return !IsStreaming() && Status.TotalRows >= 0 && RecNo() > Status.TotalRows;
}

void TIterativeConverter::RunLoop() {
    StepCount = 0;
    for (;;) {
        CurrentStep = "HasNext";
        if (!HasNext() || ShouldStop()) break;
        CurrentStep = "ConvertOneRecord";
        ConvertOneRecord();
        CurrentStep = "DoAfterConvertSome";
        // Rows converted so far are the record number minus the rejected rows: RecNo 10 with 3
        // errors gives 7. The clamp keeps the count from going negative.
        Status.ConvertedRows = std::max<std::int64_t>(0, RecNo() - Status.ErrorRows);
        Status.OnProgress();
        if (Pump) Pump();
        CurrentStep = "Next";
        Next();
        ++StepCount;
    }
    CurrentStep = {};
}

void TIterativeConverter::Execute() {
    CurrentStep = {};
    StepCount = 0;
    Failing = false;
    Status.ResetCounts();
    try {
        Init();
        if (!SkipConvert()) {
            StartConvert();
            RunLoop();
            AfterLoop();
            EndConvert();
        }
    } catch (...) {
        Failing = true;
        try {
            Finish();
        } catch (...) {
            TLog::Global().Debug("Finish after error: " + CurrentExceptionMessage());
        }
        // The exception that reaches the caller is the first one, not any exception raised by
        // Finish.
        throw;
    }
    Finish();
}

}  // namespace velmora
