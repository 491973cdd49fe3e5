#pragma once

#include "tools/talvora-factory/BankRender.h"
#include "tools/talvora-factory/LevelEnvelope.h"
#include "tools/talvora-factory/SoundPrint.h"
#include "tools/talvora-factory/Spectrogram.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace talvora
{
/** The bank as a player hears it, preset by preset: each played fresh from
    its load (BankRender) at soft, middle and firm touch, across the default
    keys, as a full chord and with the mod wheel, measured and judged against
    the bank's rules. Presets render in parallel, each in its own processor. */
class BankCheck
{
public:
    /** The bank's loudness: C3 at velocity 100, the loudest momentary window
        of its first 2 s. Basses, Leads, Keys, Pads and Clouds sit within
        matchedLu of it; Plucks, Textures and Effects (short or sparse sounds,
        which momentary loudness under-reads) between sparseBelowLu under and
        matchedLu over. */
    static constexpr float targetLufs = -23.0f, matchedLu = 3.0f, sparseBelowLu = 12.0f;
    /** The chord at velocity 127 held 4 s at every wheel position, and any single note at velocity 127. */
    static constexpr float chordCeilingDb = -1.0f, noteCeilingDb = -6.0f;
    /** C3 from velocity 40 to 120 (loudness). */
    static constexpr float velocityLeastDb = 6.0f, velocityMostDb = 24.0f;
    /** A harder touch may read this much quieter before it counts as quieter. */
    static constexpr float velocityToleranceDb = 0.5f;
    /** C3 struck harder and harder in one session (BankRender::velocitySweep):
        how far one touch's level may fall under the softer touch before it, and
        how far a step may stand out of the steps on either side of it. */
    static constexpr float touchAgainstDb = 1.0f, touchUnevenDb = 2.0f;
    /** C1, C3 and C5 at velocity 127: how much harder than the held note's
        own later motion its first samples may step from sample to sample (the
        first from the silence before it). */
    static constexpr int onsetSamples = 2;
    static constexpr float onsetStepDb = 0.0f;
    /** C1, C3 and C5 at velocity 127: loudness and peaks. */
    static constexpr float keySpreadDb = 12.0f;
    static constexpr float dcCeilingDb = -40.0f;
    /** The mod wheel's sweep against the same note without it: the difference's
        RMS relative to the note's. */
    static constexpr float wheelLeastDb = -20.0f;
    /** The held chord with the wheel full against the wheel at rest: its
        loudness over the hold, the periodic swing the wheel adds (an LFO's
        tremolo or gating), and how far a note with the wheel swept up may
        rise, once it has struck, over the same note without the wheel. */
    static constexpr float wheelQuieterLu = 6.0f, wheelLouderLu = 3.0f, wheelSwingDb = 12.0f, swellDb = 6.0f;
    /** The colour of C3 at velocity 40 against 127 from which the timbre counts as changing. */
    static constexpr float timbreLeastDb = 2.0f;
    /** Two presets closer than this (SoundPrint over C1, C3, C5 and the chord) are near-copies. */
    static constexpr float nearCopyDb = 6.0f;

    /** The takes each preset plays. */
    enum Take
    {
        soft,        ///< C3 at velocity 40
        middle,      ///< C3 at velocity 100
        firm,        ///< C3 at velocity 120
        hardest,     ///< C3 at velocity 127
        low,         ///< C1 at velocity 127
        high,        ///< C5 at velocity 127
        chordAtRest, ///< the chord at velocity 127, the wheel at rest
        chordAtHalf, ///< the same with the wheel half up
        chordAtFull, ///< the same with the wheel full up
        sweptLow,    ///< C1 at velocity 127, the wheel swept up over the hold
        sweptMiddle, ///< C3 likewise
        sweptHigh,   ///< C5 likewise
        touches,     ///< C3 at velocity 1 to 127 in steps, one touch after another
        numTakes
    };

    struct Preset
    {
        juce::File file;
        juce::String folder, name;
        /** From the recipe: why every velocity plays alike ("" when it does not). */
        juce::String flatVelocity;
        std::array<juce::String, numTakes> errors;

        float lufs = -120.0f;                            ///< C3, velocity 100, first 2 s
        std::array<float, 4> velocityLufs {};            ///< C3 at 40, 100, 120, 127
        std::array<float, 3> keyLufs {}, notePeakDb {}; ///< C1, C3, C5 at 127
        /** C1, C3, C5 at 127: the largest sample step of the first samples
            over the note's later motion, in dB. */
        std::array<float, 3> onsetDb { -120.0f, -120.0f, -120.0f };
        /** The velocity sweep: each touch's loudest 20 ms while held, in dBFS. */
        std::vector<float> touchDb;
        std::array<std::uint64_t, 3> keyHash {};        ///< the same renders' samples, hashed
        /** C1, C3, C5 at 127: the level's course without the wheel and with it swept up. */
        std::array<LevelEnvelope, 3> stillEnvelope, sweptEnvelope;
        /** The chord at the wheel at rest, half and full: peak, loudness over
            the hold, periodic swing, DC (the largest channel mean over the hold). */
        std::array<float, 3> chordPeakDb {}, chordLufs {}, chordSwingDb {}, chordDcDb { -120.0f, -120.0f, -120.0f };
        float wheelDb = -120.0f, timbreDb = 0.0f;
        std::vector<float> softColour, hardColour;
        std::array<SoundPrint, 4> prints;                ///< C1, C3, C5, the chord

        juce::String closest;
        float closestDb = 1000.0f;
        /** The rules it breaks, in the table's words. */
        juce::StringArray failures;

        /** What Options::picture made of each take (none where it made nothing). */
        std::array<std::shared_ptr<const Spectrogram>, numTakes> pictures;
        BankRender::Levels noteLevels, chordLevels;      ///< C3 at 100, the chord at rest

        juce::String label() const { return folder.isEmpty() ? name : folder + "/" + name; }
        juce::String error() const;
        bool isInitialSound() const { return folder.isEmpty() && name == "New Sound"; }
        float velocityRangeDb() const { return velocityLufs[2] - velocityLufs[0]; }
        float keySpread() const;
        float keyPeakSpread() const;
        bool playsOneSound() const { return keyHash[0] == keyHash[2]; }
        float dcDb() const { return *std::max_element (chordDcDb.begin(), chordDcDb.end()); }
        float wheelLu() const { return chordLufs[2] - chordLufs[0]; }
        float wheelSwing() const { return chordSwingDb[2] - chordSwingDb[0]; }
        /** The most one touch of the velocity sweep is quieter than the softer one before it (0 when none is). */
        float touchFallDb() const;
        /** The most one step of the sweep's levels stands out of the steps on either side. */
        float touchUnevennessDb() const;
        float onsetStep() const { return *std::max_element (onsetDb.begin(), onsetDb.end()); }
        /** The most the swept wheel lifts C1, C3 or C5 over the same note without it once the note has struck. */
        float wheelSwell() const;
    };

    struct Options
    {
        /** Keep the presets whose "Folder/Name" contains one of these (ignoring case); all when empty. */
        juce::StringArray only;
        /** Renders at once; 0: one per processor core. */
        int jobs = 0;
        /** Play only these takes (the others read as silent and are not judged); all when empty. */
        std::vector<Take> takes;
        /** When set, each render is also handed to it and what it returns is
            kept (Preset::pictures). Called on the renders' threads. */
        std::function<std::shared_ptr<const Spectrogram> (Take, const juce::AudioBuffer<float>&)> picture;
        /** The recipes' folder, for what they say about velocity; none when it does not exist. */
        juce::File recipes;
    };

    /** Plays and measures the presets of the factory presets folder (in the
        header's order), then judges them (judge). */
    static std::vector<Preset> run (const juce::File& factoryPresets, const Options& options);

    /** Fills each preset's closest neighbour and the rules it breaks. */
    static void judge (std::vector<Preset>& presets, const std::vector<Take>& takesPlayed);

    /** How many presets change their colour with velocity, and how many must (a third). */
    static std::pair<int, int> timbreCount (const std::vector<Preset>& presets);

    /** One line per preset with every measure and the rules it breaks, then
        the bank's median loudness, the closest pair and the timbre count. */
    static juce::String formatTable (const std::vector<Preset>& presets);

    /** No preset breaks a rule and, when they are the whole bank, enough change their timbre. */
    static bool passes (const std::vector<Preset>& presets, bool wholeBank);
};
}
