/*
 * Plays each factory preset through BankRender, reduces each take's audio to the few numbers a
 * Preset keeps, then judges every preset against fixed limits and writes a table. run lists and
 * filters the presets, reads each one's recipe for a flat-velocity excuse, and spreads
 * preset-by-take jobs over a pool of threads. The takes of one preset write separate members, so
 * two jobs on the same preset touch different fields. judge must run only after every job has
 * finished, because it compares presets with each other. passes and formatTable then read the
 * failures, closest neighbour and timbre results that judge leaves behind.
 */
#include "tools/talvora-factory/BankCheck.h"
#include "tools/talvora-factory/LevelEnvelope.h"
#include "tools/talvora-factory/Loudness.h"
#include "tools/talvora-factory/PresetRecipe.h"

#include "engine/GlobalSettings.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

namespace talvora
{
namespace
{
// The comparison is exact and case-sensitive, so a preset in a nested folder such as a subfolder
// of Basses matches none of the names.
bool isOneOf (const juce::String& folder, std::initializer_list<const char*> folders)
{
    for (const auto* f : folders)
        if (folder == f)
            return true;
    return false;
}

/** Folders whose presets are matched closely in loudness. */
bool isMatchedFolder (const juce::String& folder) { return isOneOf (folder, { "Basses", "Leads", "Keys", "Pads", "Clouds" }); }
/** Folders of sounds that may sit on one key, ignore the touch or ignore the keys. */
bool isEffectLike (const juce::String& folder) { return isOneOf (folder, { "Effects", "Textures" }); }

float peakDb (const juce::AudioBuffer<float>& audio) { return BankRender::Levels::of (audio).peakDb; }

// FNV-style hash of the raw float bits, channel by channel, taking whole 32-bit words rather than
// bytes. Two renders hash alike only if every sample's bit pattern matches, so 0.0 and -0.0 count
// as different.
std::uint64_t hashOf (const juce::AudioBuffer<float>& audio)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            std::uint32_t bits;
            const float s = audio.getSample (ch, i);
            // Copying the bytes reads the float's bit pattern without breaking the aliasing rules.
            std::memcpy (&bits, &s, sizeof bits);
            hash = (hash ^ bits) * 1099511628211ull;
        }
    return hash;
}

/** The largest of the channels' means while the keys are held, in dBFS. */
float dcDb (const juce::AudioBuffer<float>& audio, double heldSeconds)
{
    // Only the held part is averaged, clipped to the buffer; a mean of 0.001 on the worst channel
    // gives -60 dBFS.
    const int length = juce::jmin (audio.getNumSamples(), (int) (heldSeconds * BankRender::sampleRate));
    double largest = 0.0;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        double sum = 0.0;
        for (int i = 0; i < length; ++i)
            sum += audio.getSample (ch, i);
        // The jmax keeps an empty hold from dividing by zero; its mean is then 0, which comes out
        // as -120 dB.
        largest = std::max (largest, std::abs (sum / juce::jmax (1, length)));
    }
    return juce::Decibels::gainToDecibels ((float) largest, -120.0f);
}

/** How much harder than the note's own later motion (the sample step that
    99 % of its steps from 20 ms to the end of the hold stay under) it steps
    from sample to sample in its first samples, the first from the silence
    before it, in dB. A percentile, so a cloud's echoes of the start, each a
    few steps, do not count as the note's motion. */
float onsetStepDb (const juce::AudioBuffer<float>& audio, double heldSeconds)
{
    // Steps before this many samples (20 ms) count as settling and are left out of the later
    // motion; steps from onsetSamples up to here are counted in neither group.
    const int settled = (int) (0.02 * BankRender::sampleRate);
    const int length = juce::jmin (audio.getNumSamples(), (int) (heldSeconds * BankRender::sampleRate));
    float first = 0.0f;
    std::vector<float> later;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        const auto* s = audio.getReadPointer (ch);
        // Starting each channel from zero makes the first step the jump out of the silence before
        // the note.
        float previous = 0.0f;
        for (int i = 0; i < length; ++i)
        {
            const float step = std::abs (s[i] - previous);
            previous = s[i];
            if (i < BankCheck::onsetSamples)
                first = juce::jmax (first, step);
            else if (i >= settled)
                later.push_back (step);
        }
    }
    // With no onset step, or a hold shorter than 20 ms, there is nothing to compare, and the note
    // counts as having no click.
    if (first <= 0.0f || later.empty())
        return -120.0f;
    // The 99th percentile: with 1000 later steps, nth_element puts the step that would sit at
    // index 990 in sorted order there.
    const auto at = later.begin() + (std::ptrdiff_t) (later.size() * 99 / 100);
    std::nth_element (later.begin(), at, later.end());
    // A first step of 0.5 over a percentile step of 0.05 gives 20 dB; the 1e-9 floor keeps a
    // silent later part from dividing by zero, and the clamp bounds the result.
    return juce::jlimit (-120.0f, 120.0f, juce::Decibels::gainToDecibels (first / juce::jmax (*at, 1.0e-9f), -120.0f));
}

/** Each touch's level while it is held: its loudest 20 ms, in dBFS. */
std::vector<float> touchLevels (const juce::AudioBuffer<float>& audio, size_t touches)
{
    // Touch i starts at i times touchSeconds; its search range is its hold less one window length.
    const LevelEnvelope envelope (audio, BankRender::sampleRate);
    std::vector<float> levels;
    for (size_t i = 0; i < touches; ++i)
    {
        const double start = (double) i * BankRender::touchSeconds;
        levels.push_back (envelope.loudestDb (start, start + BankRender::touchHoldSeconds - LevelEnvelope::windowSeconds));
    }
    return levels;
}

/** The RMS of the difference relative to the RMS of the reference, in dB. */
float differenceDb (const juce::AudioBuffer<float>& changed, const juce::AudioBuffer<float>& reference)
{
    // Only the channels and samples both buffers have are compared.
    double difference = 0.0, level = 0.0;
    const int length = juce::jmin (changed.getNumSamples(), reference.getNumSamples());
    for (int ch = 0; ch < juce::jmin (changed.getNumChannels(), reference.getNumChannels()); ++ch)
        for (int i = 0; i < length; ++i)
        {
            const double r = reference.getSample (ch, i), d = changed.getSample (ch, i) - r;
            difference += d * d;
            level += r * r;
        }
    // Identical buffers give no difference energy and map to the floor of -120 dB.
    if (difference <= 0.0)
        return -120.0f;
    // An energy ratio: a difference holding 1 % of the reference's energy gives -20 dB. The tiny
    // floor keeps a silent reference from dividing by zero.
    return (float) juce::jmax (-120.0, 10.0 * std::log10 (difference / juce::jmax (level, 1.0e-20)));
}

/** The take's way of playing. */
BankRender::Take takeOf (BankCheck::Take take)
{
    using B = BankCheck;
    using R = BankRender;
    // The three velocity takes and the three key takes share velocity 127 at the middle key for
    // hardest; numTakes falls through to a default take.
    switch (take)
    {
        case B::soft:        return R::note (R::middleKey, 40);
        case B::middle:      return R::note (R::middleKey, 100);
        case B::firm:        return R::note (R::middleKey, 120);
        case B::hardest:     return R::note (R::middleKey, 127);
        case B::low:         return R::note (R::lowKey, 127);
        case B::high:        return R::note (R::highKey, 127);
        case B::chordAtRest: return R::chord (R::wheelAtRest);
        case B::chordAtHalf: return R::chord (R::wheelAtHalf);
        case B::chordAtFull: return R::chord (R::wheelAtFull);
        case B::sweptLow:    return R::sweep (R::lowKey);
        case B::sweptMiddle: return R::sweep (R::middleKey);
        case B::sweptHigh:   return R::sweep (R::highKey);
        case B::touches:     return R::velocitySweep();
        case B::numTakes:    break;
    }
    return {};
}

/** Plays one take of a preset and keeps what the check needs of it. */
void play (BankCheck::Preset& p, BankCheck::Take take, const BankCheck::Options& options)
{
    using B = BankCheck;
    juce::AudioBuffer<float> audio;
    // A failed render leaves its message in this take's error slot and every measure of the take
    // at its default.
    if (! BankRender::render (p.file, takeOf (take), audio, p.errors[(size_t) take]))
        return;

    switch (take)
    {
        // velocityLufs holds the loudness at velocities 40, 100, 120 and 127 in that order;
        // hardest fills the last slot.
        case B::soft:
            p.velocityLufs[0] = Loudness::maxMomentary (audio);
            p.softColour = SoundPrint::colour (audio, BankRender::sampleRate, BankRender::noteHoldSeconds);
            break;
        case B::middle:
            p.velocityLufs[1] = Loudness::maxMomentary (audio);
            // The loudness the loud rule and the LUFS column use; per the table's legend, the
            // first 2 s of the vel 100 note.
            p.lufs = Loudness::maxMomentary (audio, 2.0);
            p.noteLevels = BankRender::Levels::of (audio);
            break;
        case B::firm:
            p.velocityLufs[2] = Loudness::maxMomentary (audio);
            break;
        case B::hardest:
        case B::low:
        case B::high:
        {
            // Key slots run low to high: low is 0, hardest (the middle key) 1, high 2, matching
            // the C1, C3 and C5 columns.
            const size_t key = take == B::low ? 0 : take == B::hardest ? 1 : 2;
            p.keyLufs[key] = Loudness::maxMomentary (audio);
            p.notePeakDb[key] = peakDb (audio);
            p.onsetDb[key] = onsetStepDb (audio, BankRender::noteHoldSeconds);
            p.keyHash[key] = hashOf (audio);
            p.stillEnvelope[key] = LevelEnvelope (audio, BankRender::sampleRate);
            p.prints[key].add (audio, BankRender::sampleRate);
            if (take == B::hardest)
            {
                // The hardest take doubles as the vel 127 point of the velocity curve, so it is
                // not rendered twice.
                p.velocityLufs[3] = p.keyLufs[key];
                p.hardColour = SoundPrint::colour (audio, BankRender::sampleRate, BankRender::noteHoldSeconds);
            }
            break;
        }
        case B::chordAtRest:
        case B::chordAtHalf:
        case B::chordAtFull:
        {
            // Relies on chordAtRest, chordAtHalf and chordAtFull being consecutive in the enum:
            // slots 0, 1, 2 are the wheel at 0, 64 and 127.
            const size_t wheel = (size_t) (take - B::chordAtRest);
            const auto levels = BankRender::Levels::of (audio);
            p.chordPeakDb[wheel] = levels.peakDb;
            p.chordLufs[wheel] = Loudness::over (audio, 0.0, BankRender::chordHoldSeconds);
            // From the end of the attack to the release.
            p.chordSwingDb[wheel] = LevelEnvelope (audio, BankRender::sampleRate).periodicSwingDb (0.5, BankRender::chordHoldSeconds);
            p.chordDcDb[wheel] = dcDb (audio, BankRender::chordHoldSeconds);
            if (take == B::chordAtRest)
            {
                p.chordLevels = levels;
                // The fourth print is the chord's; the first three are the keys', so the neighbour
                // search compares four prints per preset.
                p.prints[3].add (audio, BankRender::sampleRate);
            }
            break;
        }
        case B::sweptLow:
        case B::sweptMiddle:
        case B::sweptHigh:
        {
            // The swept slots follow the same low, middle, high order as stillEnvelope, so
            // wheelSwell compares each swept note with the same note struck without the wheel.
            p.sweptEnvelope[(size_t) (take - B::sweptLow)] = LevelEnvelope (audio, BankRender::sampleRate);
            juce::AudioBuffer<float> still;
            // The middle key at vel 127 with no wheel is rendered again as the reference; its
            // error, if any, lands in the sweptMiddle slot.
            if (take == B::sweptMiddle && BankRender::render (p.file, takeOf (B::hardest), still, p.errors[(size_t) take]))
                p.wheelDb = differenceDb (audio, still);
            break;
        }
        case B::touches:
            // The number of touches comes from the same take description the render used, so it
            // matches the audio.
            p.touchDb = touchLevels (audio, takeOf (take).touches.size());
            break;
        case B::numTakes:
            break;
    }
    // The optional picture callback sees every take's audio, including takes that keep no
    // measures.
    if (options.picture)
        p.pictures[(size_t) take] = options.picture (take, audio);
}

bool played (const std::vector<BankCheck::Take>& takes, BankCheck::Take take)
{
    return std::find (takes.begin(), takes.end(), take) != takes.end();
}

// Right-aligns a value with a fixed number of decimals in a column of the given width.
juce::String number (float value, int width, int decimals = 1)
{
    return juce::String (value, decimals).paddedLeft (' ', width);
}
}

// The first take's error in take order; empty only when every take rendered.
juce::String BankCheck::Preset::error() const
{
    for (const auto& e : errors)
        if (e.isNotEmpty())
            return e;
    return {};
}

// Loudest key less quietest: C1, C3 and C5 at -20, -18 and -23 LUFS give a spread of 5.
float BankCheck::Preset::keySpread() const
{
    return *std::max_element (keyLufs.begin(), keyLufs.end()) - *std::min_element (keyLufs.begin(), keyLufs.end());
}

float BankCheck::Preset::keyPeakSpread() const
{
    return *std::max_element (notePeakDb.begin(), notePeakDb.end()) - *std::min_element (notePeakDb.begin(), notePeakDb.end());
}

// The largest drop from one touch to the next harder one; touches that only rise give 0. Levels of
// -20 then -23 give 3.
float BankCheck::Preset::touchFallDb() const
{
    float most = 0.0f;
    for (size_t i = 1; i < touchDb.size(); ++i)
        most = juce::jmax (most, touchDb[i - 1] - touchDb[i]);
    return most;
}

// Each step with a neighbour on both sides is compared to them: it stands out by how far it jumps
// above the larger one or dips below the smaller one. Steps of 1, 5 and 1 dB give 4. Fewer than
// four levels give 0.
float BankCheck::Preset::touchUnevennessDb() const
{
    float most = 0.0f;
    for (size_t i = 2; i + 1 < touchDb.size(); ++i)
    {
        const float before = touchDb[i - 1] - touchDb[i - 2], step = touchDb[i] - touchDb[i - 1],
                    after = touchDb[i + 1] - touchDb[i];
        most = juce::jmax (most, step - juce::jmax (before, after), juce::jmin (before, after) - step);
    }
    return most;
}

// The largest lift over any of the three keys; never below 0.
float BankCheck::Preset::wheelSwell() const
{
    float most = 0.0f;
    for (size_t key = 0; key < sweptEnvelope.size(); ++key)
        most = juce::jmax (most, sweptEnvelope[key].liftOverDb (stillEnvelope[key]));
    return most;
}

std::vector<BankCheck::Preset> BankCheck::run (const juce::File& factoryPresets, const Options& options)
{
    std::vector<Preset> presets;
    for (const auto& file : BankRender::listPresets (factoryPresets))
    {
        Preset p;
        p.file = file;
        p.name = file.getFileNameWithoutExtension();
        const auto parent = file.getParentDirectory();
        // A preset at the top of the folder gets an empty folder, which matches none of the named
        // folders.
        p.folder = parent == factoryPresets ? juce::String() : parent.getRelativePathFrom (factoryPresets);

        // With no filter every preset is wanted; otherwise any one text found in the label, in any
        // case, is enough.
        bool wanted = options.only.isEmpty();
        for (const auto& text : options.only)
            wanted = wanted || p.label().containsIgnoreCase (text);
        if (! wanted)
            continue;

        // Recipe read errors are ignored here; only the flat-velocity note is taken, and it
        // excuses the velocity range rule in judge.
        if (options.recipes.isDirectory())
        {
            juce::StringArray ignored;
            if (const auto recipe = PresetRecipe::read (PresetRecipe::sourceOf (file, factoryPresets, options.recipes), p.folder, ignored))
                p.flatVelocity = recipe->flatVelocity;
        }
        // The vector is complete before any thread starts and is not resized while they run, so
        // the jobs' references into it stay valid.
        presets.push_back (std::move (p));
    }

    // No takes asked for means every take, in enum order.
    std::vector<Take> takes = options.takes;
    if (takes.empty())
        for (int t = 0; t < numTakes; ++t)
            takes.push_back ((Take) t);

    // The engines made here save no settings when they are deleted: each
    // render switches the saving off for its engine, and with several at once
    // one render's end must not switch it back on under another's engine.
    const bool savedSettings = GlobalSettings::saveSettingsFile.exchange (false);

    // Every take of every preset is a job of its own, so a few presets still
    // keep every core busy.
    const int numJobs = (int) (presets.size() * takes.size());
    // Each worker claims the next job number. Job / takes.size() picks the preset and job %
    // takes.size() the take: with 3 takes, job 7 is preset 2, third take.
    std::atomic<int> next { 0 };
    auto worker = [&]
    {
        for (int job; (job = next.fetch_add (1)) < numJobs;)
            play (presets[(size_t) (job / (int) takes.size())], takes[(size_t) (job % (int) takes.size())], options);
    };
    // Uses the jobs option, or the core count when it is zero or less. A reported count of 0 is
    // raised to 1, and there are never more threads than jobs.
    const int threads = juce::jlimit (1, juce::jmax (1, numJobs),
                                      options.jobs > 0 ? options.jobs : (int) std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works too.
    for (int i = 1; i < threads; ++i)
        pool.emplace_back (worker);
    worker();
    for (auto& t : pool)
        t.join();
    // Restored only after every thread has joined, so no render sees saving switched back on.
    GlobalSettings::saveSettingsFile.store (savedSettings);

    judge (presets, takes);
    return presets;
}

// Fills each preset's failures, closest neighbour and timbre change; rules whose takes were not
// played are skipped.
void BankCheck::judge (std::vector<Preset>& presets, const std::vector<Take>& takes)
{
    // Rules that need every take, and the neighbour search, run only on a full set of takes.
    const bool all = takes.size() == (size_t) numTakes;
    for (size_t i = 0; i < presets.size(); ++i)
    {
        auto& p = presets[i];
        // Resetting first lets judge run again on the same presets.
        p.failures.clear();
        p.closest = {};
        // A sentinel above any real distance; the table shows it as 999.
        p.closestDb = 1000.0f;
        // A preset with any render error gets only the error failure and is skipped by every other
        // rule.
        if (p.error().isNotEmpty())
        {
            p.failures.add ("error");
            continue;
        }
        if (played (takes, soft) && played (takes, hardest))
            p.timbreDb = SoundPrint::colourDistance (p.softColour, p.hardColour);
        // Compares each preset with every other that rendered, averaging the distances of the four
        // prints.
        if (all)
            for (size_t j = 0; j < presets.size(); ++j)
                if (j != i && presets[j].error().isEmpty())
                {
                    float sum = 0.0f;
                    for (size_t r = 0; r < p.prints.size(); ++r)
                        sum += p.prints[r].distanceTo (presets[j].prints[r]);
                    const float distance = sum / (float) p.prints.size();
                    if (distance < p.closestDb)
                    {
                        p.closestDb = distance;
                        p.closest = presets[j].label();
                    }
                }

        // The initial sound is what a new engine plays; it is shown, not judged.
        if (p.isInitialSound())
            continue;

        const auto playedAll = [&] (std::initializer_list<Take> these)
        {
            return std::all_of (these.begin(), these.end(), [&] (Take t) { return played (takes, t); });
        };
        // The loudest sounds at rest: the chord with the wheel at 0 and each of the three notes at
        // vel 127.
        if ((played (takes, chordAtRest) && p.chordPeakDb[0] > chordCeilingDb)
            || (played (takes, low) && p.notePeakDb[0] > noteCeilingDb) || (played (takes, hardest) && p.notePeakDb[1] > noteCeilingDb)
            || (played (takes, high) && p.notePeakDb[2] > noteCeilingDb))
            p.failures.add ("peak");
        if ((played (takes, chordAtHalf) && p.chordPeakDb[1] > chordCeilingDb) || (played (takes, chordAtFull) && p.chordPeakDb[2] > chordCeilingDb))
            p.failures.add ("wheel-peak");
        // Matched folders must land within matchedLu either way; other folders may be up to
        // sparseBelowLu quieter, but no more than matchedLu louder.
        if (played (takes, middle))
        {
            const float offset = p.lufs - targetLufs;
            if (isMatchedFolder (p.folder) ? std::abs (offset) > matchedLu : (offset > matchedLu || offset < -sparseBelowLu))
                p.failures.add ("loud");
        }
        if (all)
        {
            // Each harder velocity may be at most the tolerance quieter than the one before. The
            // overall rise must lie in its range unless the folder is effect-like or the recipe
            // allows flat velocity.
            const auto& v = p.velocityLufs;
            const bool quieter = v[1] < v[0] - velocityToleranceDb || v[2] < v[1] - velocityToleranceDb || v[3] < v[2] - velocityToleranceDb;
            const bool range = p.velocityRangeDb() >= velocityLeastDb && p.velocityRangeDb() <= velocityMostDb;
            if (quieter || (! range && ! isEffectLike (p.folder) && p.flatVelocity.isEmpty()))
                p.failures.add ("vel");
            if (p.closestDb < nearCopyDb)
                p.failures.add ("near");
        }
        // Effects and Textures are exempt from the key rules.
        if (playedAll ({ low, hardest, high }) && ! isEffectLike (p.folder))
        {
            if (p.keySpread() > keySpreadDb || p.playsOneSound())
                p.failures.add ("keys");
            if (p.keyPeakSpread() > keySpreadDb)
                p.failures.add ("key-peaks");
        }
        // Only Effects escape the wheel rules; Textures are held to them.
        if (p.folder != "Effects")
        {
            if (played (takes, sweptMiddle) && p.wheelDb < wheelLeastDb)
                p.failures.add ("wheel");
            if (playedAll ({ chordAtRest, chordAtFull }))
            {
                if (p.wheelLu() < -wheelQuieterLu || p.wheelLu() > wheelLouderLu)
                    p.failures.add ("wheel-lu");
                if (p.wheelSwing() >= wheelSwingDb)
                    p.failures.add ("wheel-swing");
            }
            if (playedAll ({ low, hardest, high, sweptLow, sweptMiddle, sweptHigh }) && p.wheelSwell() > swellDb)
                p.failures.add ("swell");
        }
        // Applies in every folder and is not tied to any take being played.
        if (p.dcDb() > dcCeilingDb)
            p.failures.add ("dc");
        if (played (takes, touches) && p.folder != "Effects" && (p.touchFallDb() > touchAgainstDb || p.touchUnevennessDb() > touchUnevenDb))
            p.failures.add ("vel-steps");
        if (playedAll ({ low, hardest, high }) && p.onsetStep() > onsetStepDb)
            p.failures.add ("click");
    }
}

// needed is a third of the presets, rounded up: 10 presets need 4 whose timbre changes.
std::pair<int, int> BankCheck::timbreCount (const std::vector<Preset>& presets)
{
    int changing = 0;
    for (const auto& p : presets)
        changing += p.timbreDb >= timbreLeastDb ? 1 : 0;
    return { changing, ((int) presets.size() + 2) / 3 };
}

// Any single failure fails the set; the timbre quota counts only when the whole bank was checked.
bool BankCheck::passes (const std::vector<Preset>& presets, bool wholeBank)
{
    for (const auto& p : presets)
        if (! p.failures.isEmpty())
            return false;
    const auto [changing, needed] = timbreCount (presets);
    return ! wholeBank || changing >= needed;
}

juce::String BankCheck::formatTable (const std::vector<Preset>& presets)
{
    juce::String t;
    t << "Loudness in LUFS (BS.1770 K-weighted, loudest 400 ms window); peaks and DC in dBFS; other columns in dB.\n"
      << "LUFS: C3 vel 100, first 2 s (target " << juce::String (targetLufs, 1) << ").  v40 v100 v127: C3 held 3 s of 5.  "
      << "40>120: the rise from vel 40 to 120.  tmb: colour change from vel 40 to 127.\n"
      << "C1 C3 C5: vel 127, loudness; pk C1 pk C3 pk C5: their peaks; spread: their peaks' spread.  "
      << "chord: C2 G2 C3 E3 G3 C4, vel 127, held 4 s of 5, peak with the wheel (CC1) at 0, 64 and 127.  "
      << "DC: largest channel mean over the held chord.\n"
      << "wheel: C3 with CC1 swept 0..127 over the hold, difference against no wheel.  wLU: the chord's loudness over the hold, "
         "wheel full less wheel at rest.  swing: the periodic swing the full wheel adds to the chord.  "
         "swell: the most C1, C3 or C5 rises, as the wheel sweeps up, over the same note without it once struck.\n"
      << "fall, uneven: C3 struck at vel 1, 9, 17 ... 121, 127 one touch after another, each held "
      << juce::String (BankRender::touchHoldSeconds, 1) << " s: the most a touch's level (its loudest 20 ms) falls under the softer one before it, "
         "and the most one step stands out of the steps on either side.  onset: the largest sample step in the first "
      << BankCheck::onsetSamples << " samples of C1, C3 or C5 (from silence) over the step 99 % of its steps after 20 ms stay under.\n"
      << "near: distance to the closest preset (spectrogram and envelope over C1, C3, C5, chord).\n\n";
    // The header's widths line up with the number widths used in each row.
    t << juce::String ("preset").paddedRight (' ', 34) << "   LUFS  +-LU   v40  v100  v127 40>120   tmb    C1    C3    C5  pk C1  pk C3  pk C5"
      << " spread  ch pk0 ch pk64 ch pk127     DC  wheel    wLU  swing  swell  fall uneven  onset   near  fails\n";

    std::vector<float> matched;
    for (const auto& p : presets)
    {
        // Labels longer than 34 characters are cut so the columns stay aligned.
        t << p.label().substring (0, 34).paddedRight (' ', 34);
        if (p.error().isNotEmpty())
        {
            t << "  " << p.error() << "  << error\n";
            continue;
        }
        if (isMatchedFolder (p.folder))
            matched.push_back (p.lufs);
        t << number (p.lufs, 7) << number (p.lufs - targetLufs, 6);
        // Only vel 40, 100 and 127 are shown; vel 120 is used by judge alone.
        for (const float v : { p.velocityLufs[0], p.velocityLufs[1], p.velocityLufs[3] })
            t << number (v, 6);
        t << number (p.velocityRangeDb(), 7) << number (p.timbreDb, 6);
        for (const float k : p.keyLufs)
            t << number (k, 6);
        for (const float k : p.notePeakDb)
            t << number (k, 7);
        t << number (p.keyPeakSpread(), 7)
          << number (p.chordPeakDb[0], 7) << number (p.chordPeakDb[1], 7) << number (p.chordPeakDb[2], 9)
          << number (p.dcDb(), 7) << number (p.wheelDb, 7) << number (p.wheelLu(), 7) << number (p.wheelSwing(), 7)
          << number (p.wheelSwell(), 7) << number (p.touchFallDb(), 6) << number (p.touchUnevennessDb(), 6)
          << number (p.onsetStep(), 7) << number (juce::jmin (p.closestDb, 999.0f), 7);
        // judge skips the initial sound, so it has no failures to show.
        if (p.isInitialSound())
            t << "  (the initial sound: not judged)";
        else if (! p.failures.isEmpty())
            t << "  << " << p.failures.joinIntoString (" ");
        if (p.flatVelocity.isNotEmpty())
            t << "  (flat velocity: " << p.flatVelocity << ")";
        t << "\n";
    }

    t << "\n";
    if (! matched.empty())
    {
        std::sort (matched.begin(), matched.end());
        // An odd count takes the middle value; an even one averages the two middle values: -16,
        // -14, -13 and -12 give -13.5.
        const auto median = matched.size() % 2 == 1 ? matched[matched.size() / 2]
                                                    : 0.5f * (matched[matched.size() / 2 - 1] + matched[matched.size() / 2]);
        t << "median loudness of Basses, Leads, Keys, Pads and Clouds: " << juce::String (median, 1) << " LUFS (target "
          << juce::String (targetLufs, 1) << ")\n";
    }
    // Each close pair can appear from both sides; only the one with the smallest distance is
    // printed.
    const Preset* closest = nullptr;
    for (const auto& p : presets)
        if (p.closest.isNotEmpty() && (closest == nullptr || p.closestDb < closest->closestDb))
            closest = &p;
    if (closest != nullptr)
        t << "closest pair: " << closest->label() << " ~ " << closest->closest << ", " << juce::String (closest->closestDb, 2)
          << " dB (at least " << juce::String (nearCopyDb, 1) << ")\n";
    const auto [changing, needed] = timbreCount (presets);
    t << "timbre changes with velocity (tmb >= " << juce::String (timbreLeastDb, 1) << " dB) on " << changing << " of "
      << (int) presets.size() << " presets (at least " << needed << ")\n";
    // Counts every preset with any failure, errors included.
    int failing = 0;
    for (const auto& p : presets)
        failing += p.failures.isEmpty() ? 0 : 1;
    t << failing << " of " << (int) presets.size() << " presets break a rule\n";
    return t;
}
}
