// Cost of the editor on the message thread: building and attaching the
// whole editor, painting all of it, and one 40 ms header tick with the
// output meter painted again.

#include "engine/GlissaroAudioProcessor.h"
#include "ui/editor/GlissaroAudioProcessorEditor.h"
#include "ui/editor/HeaderComponent.h"
#include "ui/editor/MainComponent.h"
#include "ui/widgets/LevelMeters.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_EditorBuildAndAttach (benchmark::State& state)
{
    // The GUI initialiser must exist before any component is built, and it lives until the
    // benchmark returns.
    const juce::ScopedJuceInitialiser_GUI gui;
    talvora::GlissaroAudioProcessor processor;
    for (auto _ : state)
    {
        // The editor is destroyed at the end of each iteration, so the time covers tearing it down
        // as well as building it.
        std::unique_ptr<talvora::GlissaroAudioProcessorEditor> editor (new talvora::GlissaroAudioProcessorEditor (processor));
        benchmark::DoNotOptimize (editor->getHeight());
    }
}

void BM_EditorPaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    talvora::GlissaroAudioProcessor processor;
    std::unique_ptr<talvora::GlissaroAudioProcessorEditor> editor (new talvora::GlissaroAudioProcessorEditor (processor));
    // One transparent image the size of the editor is reused, so each iteration paints over the
    // previous frame.
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        // Passing true ignores the editor's own alpha level, and children are painted along with
        // it.
        editor->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (500, 300));
    }
}

void BM_HeaderTickWithMeters (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    talvora::GlissaroAudioProcessor processor;
    auto& engine = processor.getEngine();
    std::unique_ptr<talvora::GlissaroAudioProcessorEditor> editor (new talvora::GlissaroAudioProcessorEditor (processor));
    auto& header = *editor->getMainComponent()->headerComponent;
    auto& meter = *header.stereoMeter;
    juce::Image image (juce::Image::ARGB, meter.getWidth(), meter.getHeight(), true);
    float level = 0.1f;
    for (auto _ : state)
    {
        // A level that changes every tick, so the bars move.
        level = level > 0.9f ? 0.1f : level * 1.3f;
        // The two channels move in opposite directions: level runs 0.1, 0.13, 0.169 and so on, up
        // to about 1.06, and then restarts at 0.1.
        engine.outputLevel[0] = level;
        engine.outputLevel[1] = 1.0f - level;
        engine.midiActivity = true;
        // The header's timer callback is called directly, so only its work is timed and not the
        // wait for a timer.
        header.timerCallback();
        juce::Graphics g (image);
        // Only the meter is repainted, into an image the size of the meter.
        meter.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (40, 10));
    }
}
}

BENCHMARK (BM_EditorBuildAndAttach)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_HeaderTickWithMeters)->Unit (benchmark::kMicrosecond);
