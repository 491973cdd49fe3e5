// Host automation through the built VST3 plug-in, as a VST3 host sends it:
// the plug-in loaded with JUCE's hosting classes, 16 held notes of the
// initial sound, and before every 64-sample block every one of the 128
// slots moved a little on the host's audio thread (the wrapper reads each
// slot back as it writes it).
// Measured twice: with the host's transport stopped (JUCE's wrapper then
// writes each slot from its controller, on the message thread, as well as
// from the block) and rolling, as when a host plays its automation lanes.
// Prints the time of a block with and without the moves, by the clock and
// in the audio thread's own CPU time (which a busy machine's other work does
// not inflate; the writes' share of it apart), and how many blocks came out
// silent, for each state file
// given (talvora_bench_states writes the initial sound with 16 voices,
// clouds off and on):
//   talvora_vst3_automation PATH.vst3 STATE...

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <time.h>
#include <vector>

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 64;
constexpr int timedBlocks = 20000;
constexpr int rounds = 5;
/** The writes' own CPU time is read in one block of this many. */
constexpr int writesTimedEvery = 50;
/** The plug-in's own slots come first; the parameters after them stand for
    the bypass and for MIDI controllers. */
constexpr int numSlots = 128;

struct Figures
{
    /** Plain blocks of the initial sound and of the sound as moved. */
    double plainMicros = 0.0, movedMicros = 0.0, automatedMicros = 0.0;
    double plainCpuMicros = 0.0, movedCpuMicros = 0.0, automatedCpuMicros = 0.0;
    /** CPU time of the 128 writes alone (the host's parameter objects, the
        wrapper's controller and the plug-in's own write), before the block. */
    double movesCpuMicros = 0.0;
    int silentBlocks = 0;
};

/** Microseconds of CPU time this thread has used. */
double threadCpuMicros()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1.0e6 + (double) t.tv_nsec * 1.0e-3;
}

/** Per-block time of one round, by the clock and in CPU time. */
struct Round
{
    double micros = 0.0, cpuMicros = 0.0, movesCpuMicros = 0.0;
};

/** Median of the per-round means. */
double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

/** A host transport that rolls at 120 bpm from the start, or stands still. */
class Transport : public juce::AudioPlayHead
{
public:
    explicit Transport (bool rollingNow) : rolling (rollingNow) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (rolling);
        info.setBpm (120.0);
        info.setTimeInSamples (samples);
        info.setTimeInSeconds ((double) samples / rate);
        return info;
    }

    void advance (int numSamples) { samples += rolling ? numSamples : 0; }

private:
    const bool rolling;
    juce::int64 samples = 0;
};

/** The blocks and the writes before them, on the host's audio thread. */
Figures measure (juce::AudioPluginInstance& instance, Transport& transport)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    // Let the clouds render every key before the notes start.
    for (int i = 0; i < 200; ++i)
    {
        buffer.clear();
        instance.processBlock (buffer, midi);
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    for (int v = 0; v < 16; ++v)
        midi.addEvent (juce::MidiMessage::noteOn (1, 40 + v * 2, (juce::uint8) 100), 0);
    instance.processBlock (buffer, midi);
    midi.clear();

    auto& parameters = instance.getParameters();
    std::vector<float> held;
    for (int slot = 0; slot < numSlots; ++slot)
        held.push_back (parameters[slot]->getValue());

    // Moving a depth off zero makes the voices compute what the initial
    // sound leaves idle (a depth read from the LFO or Env-2 turns them on),
    // so the plain block is timed twice: on the initial sound, and on the
    // sound as moved (every slot set once to the middle of its moves). The
    // second is the same sound the automated blocks play, without the writes.
    constexpr int middleOfTheMoves = -1;
    auto moveAll = [&] (int block)
    {
        for (int slot = 0; slot < numSlots; ++slot)
        {
            // A move of a few thousandths around the value held, which
            // never crosses a switch's or a selector's threshold.
            const float base = held[(size_t) slot];
            const float move = block == middleOfTheMoves ? 0.00175f : 0.0005f * (float) ((block + slot) % 8);
            parameters[slot]->setValue (base > 0.5f ? base - move : base + move);
        }
    };

    Figures figures;
    auto run = [&] (bool automate)
    {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuMicros();
        double movesCpu = 0.0;
        for (int block = 0; block < timedBlocks; ++block)
        {
            // Reading the thread's CPU time is a system call (about 0.6 us
            // here); two in every automated block would add a few percent
            // of a plain block to it, so the writes are timed apart in only
            // one block of every writesTimedEvery.
            const bool timeMoves = automate && block % writesTimedEvery == 0;
            const double movesStart = timeMoves ? threadCpuMicros() : 0.0;
            if (automate)
                moveAll (block);
            if (timeMoves)
                movesCpu += threadCpuMicros() - movesStart;
            buffer.clear();
            instance.processBlock (buffer, midi);
            transport.advance (blockSize);
            if (buffer.getMagnitude (0, blockSize) == 0.0f)
                ++figures.silentBlocks;
        }
        const double cpu = threadCpuMicros() - cpuStart;
        const auto elapsed = std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start);
        return Round { elapsed.count() / timedBlocks, cpu / timedBlocks, movesCpu / (timedBlocks / writesTimedEvery) };
    };

    auto settle = [&]
    {
        for (int i = 0; i < 8; ++i)
        {
            buffer.clear();
            instance.processBlock (buffer, midi);
            transport.advance (blockSize);
        }
    };

    std::vector<double> plain, moved, automated, plainCpu, movedCpu, automatedCpu, movesCpu;
    for (int r = 0; r < rounds; ++r)
    {
        for (int slot = 0; slot < numSlots; ++slot)
            parameters[slot]->setValue (held[(size_t) slot]);
        settle();
        const auto p = run (false);
        moveAll (middleOfTheMoves);
        settle();
        const auto m = run (false);
        const auto a = run (true);
        plain.push_back (p.micros);
        plainCpu.push_back (p.cpuMicros);
        moved.push_back (m.micros);
        movedCpu.push_back (m.cpuMicros);
        automated.push_back (a.micros);
        automatedCpu.push_back (a.cpuMicros);
        movesCpu.push_back (a.movesCpuMicros);
    }
    figures.plainMicros = median (plain);
    figures.movedMicros = median (moved);
    figures.automatedMicros = median (automated);
    figures.plainCpuMicros = median (plainCpu);
    figures.movedCpuMicros = median (movedCpu);
    figures.automatedCpuMicros = median (automatedCpu);
    figures.movesCpuMicros = median (movesCpu);
    return figures;
}

/** Runs measure on a thread of its own, as a host's audio thread, while this
    thread (the message thread) dispatches messages. JUCE's host hands a write
    made off the message thread to the plug-in's controller from the message
    thread, 60 times a second; one made on the message thread would reach the
    controller at once and be paid for by the block. */
Figures measureOnAnAudioThread (juce::AudioPluginInstance& instance, bool rolling)
{
    Transport transport (rolling);
    instance.setPlayHead (&transport);
    instance.setPlayConfigDetails (0, 2, rate, blockSize);
    instance.prepareToPlay (rate, blockSize);

    Figures figures;
    std::atomic<bool> done { false };
    std::thread audio ([&]
    {
        figures = measure (instance, transport);
        done.store (true);
    });
    while (! done.load())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    audio.join();

    instance.releaseResources();
    instance.setPlayHead (nullptr);
    return figures;
}

bool loadState (juce::AudioPluginInstance& instance, const juce::File& file)
{
    juce::MemoryBlock state;
    if (! file.loadFileAsData (state))
        return false;
    // A JUCE host keeps a VST3 plug-in's state as the component's stream in
    // an XML wrapper; the file is that stream.
    juce::XmlElement wrapper ("VST3PluginState");
    wrapper.createNewChildElement ("IComponent")->addTextElement (state.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (wrapper, hostState);
    instance.setStateInformation (hostState.getData(), (int) hostState.getSize());
    return true;
}
}

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: talvora_vst3_automation PATH.vst3 STATE...\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, juce::String::fromUTF8 (argv[1]));
    if (types.isEmpty())
    {
        std::fprintf (stderr, "no plug-in found in %s\n", argv[1]);
        return 1;
    }

    for (int arg = 2; arg < argc; ++arg)
    {
        for (const bool rolling : { false, true })
        {
            juce::String error;
            auto instance = format.createInstanceFromDescription (*types[0], rate, blockSize, error);
            if (instance == nullptr)
            {
                std::fprintf (stderr, "cannot create the plug-in: %s\n", error.toRawUTF8());
                return 1;
            }
            if (! loadState (*instance, juce::File::getCurrentWorkingDirectory().getChildFile (argv[arg])))
            {
                std::fprintf (stderr, "cannot read %s\n", argv[arg]);
                return 1;
            }
            const auto f = measureOnAnAudioThread (*instance, rolling);
            std::printf ("%s, transport %s: plain block %.2f us (%.2f us as moved), every slot moved %.2f us, "
                         "ratio %.2f (%.2f to the initial sound); CPU time %.2f us (%.2f us as moved) against %.2f us "
                         "(the writes %.2f us), ratio %.2f (%.2f); silent blocks %d\n",
                         argv[arg], rolling ? "rolling" : "stopped", f.plainMicros, f.movedMicros, f.automatedMicros,
                         f.automatedMicros / f.movedMicros, f.automatedMicros / f.plainMicros,
                         f.plainCpuMicros, f.movedCpuMicros, f.automatedCpuMicros, f.movesCpuMicros,
                         f.automatedCpuMicros / f.movedCpuMicros, f.automatedCpuMicros / f.plainCpuMicros,
                         f.silentBlocks);
        }
    }
    return 0;
}
