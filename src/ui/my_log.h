#pragma once
// The engine's log on screen: every message while enabled, exceptions with their stack traces,
// drawn by the immediate-mode GUI pass from the top-left corner down.

#include <deque>
#include <string>

#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/scene/component.h"
#include "engine/ui/gui.h"

namespace engine {
template <class T> class TypeInfo;
}

class MyLog : public engine::Behaviour {
public:
    /// Entries kept; the oldest goes when a new one would exceed this, so that the text and the
    /// work per message stay bounded however long the game runs.
    static constexpr size_t kMaxEntries = 100;

    std::string myLog;                   // the text drawn
    std::deque<std::string> myLogQueue;  // the entries, oldest first
    engine::GuiStyle guiStyle;           // 16 pixels

    static void Describe(engine::TypeInfo<MyLog>& t);

    MyLog() { guiStyle.fontSize = 16; }

    /// Receives one log message (the engine's log calls this while the component is enabled).
    void HandleLog(const std::string& logString, const std::string& stackTrace, engine::LogType type);

    /// Listens to the log while enabled (the subscription ends by itself when disabled).
    void OnEnable() override;
    void OnGui() override;

private:
    void Enqueue(std::string entry);
};
