#pragma once

#include "engine/MEngine.h"

#include <mutex>

namespace talvora::gui
{
/** Watches an engine as its test observer while it lives and keeps, in call
    order, "set ID VALUE SUB" (value with three decimals) for every editor
    write and "render true", "render false" or "render all" for every
    re-render request. */
class EngineCallRecorder : public MEngine::TestObserver
{
public:
    explicit EngineCallRecorder (MEngine& engine);
    ~EngineCallRecorder() override;

    juce::StringArray getCalls() const;
    void clear();

    void valueSetNotifyingHost (int id, float value, int subIndex) override;
    void renderRequested (bool continuousChange) override;
    void renderAllRequested() override;

private:
    void add (const juce::String& call);

    MEngine& engine;
    mutable std::mutex lock;
    juce::StringArray calls;
};
}
