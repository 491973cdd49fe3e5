/*
 * Records an engine's observer callbacks as text lines while the recorder lives. The constructor
 * stores the recorder as the engine's test observer and the destructor clears it, so only the
 * newest recorder hears calls. Each callback appends through one mutex, as do getCalls, which
 * returns a copy, and clear.
 */
#include "support/EngineCallRecorder.h"

namespace talvora::gui
{
EngineCallRecorder::EngineCallRecorder (MEngine& e) : engine (e)
{
    engine.testObserver.store (this);
}

EngineCallRecorder::~EngineCallRecorder()
{
    engine.testObserver.store (nullptr);
}

juce::StringArray EngineCallRecorder::getCalls() const
{
    std::lock_guard<std::mutex> guard (lock);
    return calls;
}

void EngineCallRecorder::clear()
{
    std::lock_guard<std::mutex> guard (lock);
    calls.clear();
}

void EngineCallRecorder::add (const juce::String& call)
{
    std::lock_guard<std::mutex> guard (lock);
    calls.add (call);
}

void EngineCallRecorder::valueSetNotifyingHost (int id, float value, int subIndex)
{
    // The value keeps three decimals, so 0.5 for id 12, sub-index 0, becomes "set 12 0.500 0".
    add ("set " + juce::String (id) + " " + juce::String (value, 3) + " " + juce::String (subIndex));
}

void EngineCallRecorder::renderRequested (bool continuousChange)
{
    add (continuousChange ? "render true" : "render false");
}

void EngineCallRecorder::renderAllRequested()
{
    add ("render all");
}
}
