#pragma once
// The run status of one conversion item, shared by the converter (which writes
// it) and the outputers (which hook its five events and read it).

#include <cstdint>
#include <functional>
#include <string>

namespace velmora {

// An optional handler together with the object that installed it, so that the
// object can remove exactly its own handlers when it goes away.
struct TStatusEvent {
    std::function<void()> Handler;
    const void* Owner = nullptr;

    void operator()() const {
        if (Handler) Handler();
    }
    void Set(std::function<void()> handler, const void* owner) {
        Handler = std::move(handler);
        Owner = owner;
    }
};

class TConvertStatus {
public:
    TStatusEvent OnStart;
    TStatusEvent OnEnd;
    TStatusEvent OnError;
    TStatusEvent OnMessage;
    TStatusEvent OnProgress;

    std::int64_t TotalRows = -1;     // -1 when not known
    std::int64_t ConvertedRows = 0;  // rows written so far
    std::int64_t ErrorRows = 0;      // rows that could not be read or written
    double StartTick = 0;            // milliseconds, see Now
    double EndTick = 0;              // milliseconds, see Now
    std::string Message;             // why the run stopped early
    std::string LastError;           // the last row or conversion error
    std::string SourceDesc;          // the reader's description
    std::string DestDesc;            // the writer's description

    // Millisecond clock of the ticks; a monotonic clock when empty. Tests set it.
    std::function<double()> Clock;

    double Now() const;
    // Now - StartTick.
    double Elapsed() const { return Now() - StartTick; }

    // Forgets the counts and texts of an earlier item (before anything is known
    // about the next one).
    void ResetCounts();
    // Start of the row loop: counts 0, Message and LastError emptied, StartTick
    // := now, OnStart.
    void Start();
    // EndTick := now, OnEnd.
    void End();
    // LastError := text, OnError.
    void SetError(const std::string& text);
    // Message := text, OnMessage.
    void SetMessage(const std::string& text);

    // Removes every handler installed by `owner`.
    void Unbind(const void* owner);
};

}  // namespace velmora
