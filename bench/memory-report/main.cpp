// Resident memory and load time of one engine, step by step, as a host would
// drive it: construct, prepare (44.1 kHz, 512-sample blocks), 16 voices, the
// delay clouds on, every cloud rendered (once, then both rows of every key),
// then 16 held notes for 12 s (long enough for every voice to take over its
// cloud's whole history).
//
//   talvora_memory_report [sample rate]
//
// Figures are resident sizes (VmRSS) in MB above the process before the
// engine existed (JUCE loaded, nothing built), and the peak (VmHWM) so far.

#include "engine/MEngine.h"
#include "engine/clouds/MTalvoraPool.h"
#include "engine/parameters/ParameterId.h"
#include "engine/voices/VoiceManager.h"
#include "tools/talvora-render/OfflineRenderer.h"
#include "bench/ScratchHome.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
namespace P = talvora::ParameterId;

/** A field of /proc/self/status in kB, 0 when it cannot be read. */
long statusKb (const char* field)
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    const std::string prefix = std::string (field) + ":";
    while (std::getline (status, line))
        if (line.compare (0, prefix.size(), prefix) == 0)
            return std::atol (line.c_str() + prefix.size());
    return 0;
}

struct Report
{
    long baselineKb = statusKb ("VmRSS");

    void step (const char* name, double seconds = -1.0) const
    {
        const double mb = 1024.0 / 1.0e6;
        std::printf ("%-28s resident %8.1f MB above start   peak %8.1f MB above start", name,
                     (double) (statusKb ("VmRSS") - baselineKb) * mb, (double) (statusKb ("VmHWM") - baselineKb) * mb);
        if (seconds >= 0.0)
            std::printf ("   %.3f s", seconds);
        std::printf ("\n");
        std::fflush (stdout);
    }
};

double secondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

int runReport (double rate)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Report report;
    std::printf ("start: resident %.1f MB (JUCE loaded, no engine)\n", (double) report.baselineKb * 1024.0 / 1.0e6);

    const auto loadStart = std::chrono::steady_clock::now();
    auto engine = std::make_unique<talvora::MEngine> (nullptr);
    report.step ("construct", secondsSince (loadStart));
    engine->prepare (rate, 512);
    report.step ("prepare (construct + prepare)", secondsSince (loadStart));

    engine->getVoiceManager().setMaxVoices (16);
    engine->setNumVoices (16);
    report.step ("16 voices, clouds off");

    const auto cloudsStart = std::chrono::steady_clock::now();
    engine->setValue (P::talvActive, 1.0f, 0);
    engine->setValue (P::renderRequest, 1.0f, 0);
    report.step ("clouds on", secondsSince (cloudsStart));

    juce::String error;
    const auto renderStart = std::chrono::steady_clock::now();
    if (! talvora::OfflineRenderer::waitForClouds (*engine, error, 600000))
    {
        std::printf ("%s\n", error.toRawUTF8());
        return 1;
    }
    const double renderSeconds = secondsSince (renderStart);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    buffer.clear();
    engine->process (buffer, midi);   // swaps every rendered cloud in
    report.step ("every cloud rendered", renderSeconds);

    // The second render fills the other row of every key: both rows hold a render.
    engine->setValue (P::renderRequest, 1.0f, 0);
    if (! talvora::OfflineRenderer::waitForClouds (*engine, error, 600000))
    {
        std::printf ("%s\n", error.toRawUTF8());
        return 1;
    }
    engine->process (buffer, midi);
    report.step ("both rows rendered");
    std::printf ("%-28s %8.1f MB of pool stores held\n", "", (double) engine->getPool().getStoreBytes() / 1.0e6);

    for (int v = 0; v < 16; ++v)
        midi.addEvent (juce::MidiMessage::noteOn (1, 40 + v * 2, (juce::uint8) 100), 0);
    const int blocks = (int) (12.0 * rate / 64.0);
    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        engine->process (buffer, midi);
        midi.clear();
    }
    report.step ("16 notes, 12 s");
    std::printf ("sounding voices: %d\n", engine->getVoiceManager().getNumSoundingVoices());
    engine.reset();
    return 0;
}
}

int main (int argc, char** argv)
{
    // The engine loads and saves its settings: keep them in a folder of our own,
    // so every run starts from the defaults and the home folder stays untouched.
    talvora::bench::ScratchHome home;
    if (! home.isReady())
        return 1;
    return runReport (argc > 1 ? std::atof (argv[1]) : 44100.0);
}
