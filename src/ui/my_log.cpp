/*
 * Collects log messages into a bounded queue of entries, joins them into one string as each
 * arrives, and draws that string in the GUI pass. Drawing therefore does no joining of its own.
 */
#include "ui/my_log.h"

#include "engine/scene/type_registry.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

void MyLog::Describe(engine::TypeInfo<MyLog>&) {}
ENGINE_REGISTER_COMPONENT(MyLog)

void MyLog::OnEnable() {
    Listen(engine::Log::MessageReceived(),
           [this](const std::string& text, const std::string& stack, engine::LogType type) { HandleLog(text, stack, type); });
}

void MyLog::Enqueue(std::string entry) {
    myLogQueue.push_back(std::move(entry));
    while (myLogQueue.size() > kMaxEntries) myLogQueue.pop_front();
}

void MyLog::HandleLog(const std::string& logString, const std::string& stackTrace, engine::LogType type) {
    Enqueue("\n [" + std::string(engine::LogTypeName(type)) + "] : " + logString);
    // The stack trace is an entry of its own, so an exception uses two of the kMaxEntries places.
    if (type == engine::LogType::Exception) Enqueue("\n" + stackTrace);
    // Rebuilt from the queue, because the oldest entry may just have dropped out.
    myLog.clear();
    for (const std::string& e : myLogQueue) myLog += e;
}

void MyLog::OnGui() {
    guiStyle.fontSize = 16;
    GetWorld().Get<engine::Gui>().Label(myLog, guiStyle);
}
