#pragma once
// Analytics: named events with ordered, typed parameters, buffered until Flush appends them as
// JSON lines to a file in the data folder. The instance is absent when analytics is turned off.

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/scene/world.h"

namespace engine {

/// A parameter value: 32-bit integer, 32-bit float or text.
using AnalyticsValue = std::variant<int32_t, float, std::string>;
/// Event parameters in the order they were added.
class AnalyticsParameters {
public:
    using Item = std::pair<std::string, AnalyticsValue>;
    AnalyticsParameters() = default;
    AnalyticsParameters(std::initializer_list<Item> items);
    /// Appends `key`; a key already present keeps its place and takes the new value.
    void Add(const std::string& key, AnalyticsValue value);
    const std::vector<Item>& Items() const { return items_; }
    size_t Size() const { return items_.size(); }
    std::vector<Item>::const_iterator begin() const { return items_.begin(); }
    std::vector<Item>::const_iterator end() const { return items_.end(); }

private:
    std::vector<Item> items_;
};

struct AnalyticsEvent {
    std::string name;
    int64_t utcSeconds = 0;  // when it was reported, seconds since the Unix epoch
    AnalyticsParameters parameters;
};

class Analytics {
public:
    /// Events flush to `file` (appended; the folder is created when missing). An empty name keeps
    /// them in memory only.
    explicit Analytics(std::string file);

    /// Buffers an event stamped with the current UTC time.
    void ReportEvent(std::string name, AnalyticsParameters parameters);
    /// Appends every buffered event to the file, one JSON object per line, in report order.
    /// Returns false (with a warning) when the file cannot be written; the events stay buffered.
    bool Flush();

    /// Events reported and not yet flushed; at most kMaxPending (older ones are dropped, with one
    /// warning, while the file cannot be written).
    size_t Pending() const { return pending_.size(); }
    /// The last kMaxReported events reported, flushed or not, oldest first (for tests and
    /// diagnostics).
    const std::deque<AnalyticsEvent>& Reported() const { return reported_; }
    /// Events kept for Reported: enough for any test or overlay, bounded over a long session.
    static constexpr size_t kMaxReported = 256;
    /// Events kept waiting for a writable file: a few hundred levels' worth.
    static constexpr size_t kMaxPending = 4096;
    const std::string& File() const { return file_; }
    /// Replaces the clock (seconds since the Unix epoch, UTC); for tests.
    void SetClock(std::function<int64_t()> utcSeconds) { clock_ = std::move(utcSeconds); }

    /// The line an event is written as, without the newline:
    /// {"name":"level_start","time":"2026-01-02T03:04:05Z","parameters":{"level_loop":0,"time":75.0}}
    static std::string JsonLine(const AnalyticsEvent& event);

private:
    std::string file_;
    std::deque<AnalyticsEvent> pending_;
    std::deque<AnalyticsEvent> reported_;
    size_t dropped_ = 0;  // pending events dropped since the last successful flush
    std::function<int64_t()> clock_;
};

/// The world's analytics facility; its instance writes `<dataDir>/analytics.jsonl`.
class AnalyticsSystem : public System {
public:
    explicit AnalyticsSystem(World& world);
    /// The instance, or null when the world's options turn analytics off.
    Analytics* Instance() { return instance_.get(); }
    /// Flushes what is still buffered.
    void OnWorldEnding() override;

private:
    std::unique_ptr<Analytics> instance_;
};

}  // namespace engine
