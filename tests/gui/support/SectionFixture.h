#pragma once

#include "engine/GlissaroAudioProcessor.h"
#include "support/EngineCallRecorder.h"
#include "support/MessagePump.h"
#include "ui/editor/EditorComponent.h"
#include "ui/editor/GlissaroAudioProcessorEditor.h"
#include "ui/editor/MainComponent.h"

#include <gtest/gtest.h>

#include <vector>

namespace talvora::gui
{
/** A processor with its editor opened on first demand, for tests of the
    section area and its panels. */
struct SectionFixture : ::testing::Test
{
    GlissaroAudioProcessor processor;
    MEngine& engine = processor.getEngine();
    std::unique_ptr<GlissaroAudioProcessorEditor> editor;

    ~SectionFixture() override
    {
        editor.reset();
        pumpPending();
    }

    EditorComponent& area()
    {
        if (editor == nullptr)
            editor.reset (new GlissaroAudioProcessorEditor (processor));
        return *editor->getMainComponent()->editorComponent;
    }

    /** The first panel of the type, in creation order. */
    template <typename Panel>
    Panel& panel (int skip = 0)
    {
        for (auto& child : area().panels)
            if (auto* found = dynamic_cast<Panel*> (child.get()))
                if (skip-- == 0)
                    return *found;
        throw std::runtime_error ("no such panel");
    }

    /** Writes values as the engine's other clients do, then broadcasts. */
    void setValues (const std::vector<std::pair<int, float>>& values)
    {
        for (auto [id, value] : values)
            engine.setValueNotifyingHost (id, value, 0);
        engine.sendSynchronousChangeMessage();
    }
};

/** The engine writes of the recorded calls, "ID=VALUE", in order, joined by "|". */
inline juce::String writes (const EngineCallRecorder& recorder)
{
    juce::StringArray result;
    for (auto& call : recorder.getCalls())
        if (call.startsWith ("set "))
        {
            auto parts = juce::StringArray::fromTokens (call, " ", {});
            result.add (parts[1] + "=" + parts[2]);
        }
    return result.joinIntoString ("|");
}
}
