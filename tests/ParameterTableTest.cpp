/*
 * Checks the engine's parameter table against an independently written list of 72 filled slots,
 * then how GlissaroAudioProcessor shows those slots to a host: names, labels, defaults, step
 * counts, texts and automatability, including the reserved slots up to 128. Each row gives min,
 * max and default in engine units plus a curve code. normaliseValue and denormaliseValue use that
 * code to map between those units and the host's 0..1 values. The later tests pin those mappings
 * down with worked numbers, clamping and each code's unit label. Automatability is read inside a
 * FullAutomationScope that turns the Full Automation switch on or off.
 */
#include "engine/GlissaroAudioProcessor.h"
#include "engine/GlobalSettings.h"
#include "engine/persistence/SettingsText.h"
#include "engine/parameters/UnitCurve.h"
#include "support/FullAutomationScope.h"
#include "engine/dsp/FilterTypes.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace talvora;

namespace
{
// One row per filled slot in slot order: the row's index is the slot number, while id is the
// separate parameter id the engine looks slots up by.
struct ExpectedSlot
{
    const char* name;
    int id;
    // Engine units, for example -80..6 dB for Main Volume, not host values.
    double min, max, def;
    float step;
    // Picks the mapping in normaliseValue; the processor test expects code 2 alone to report two
    // host steps.
    int curve;
    // renders is compared with rendersTalvora; a row with both renders and automatable set must
    // also be marked extended.
    bool renders, automatable;
    const char* label;
};

// The host's parameter list, written out independently of the engine's table.
const ExpectedSlot expectedSlots[] = {
    { "Main Volume", 4, -80, 6, 0, 0.1f, 13, false, true, "dB" },
    { "VCO Mix", 57, 0, 100, 50, 1, 3, true, true, "%" },
    { "VCO-1 Wave", 58, 0, 12, 0, 1, 1, true, true, "" },
    { "VCO-1 Coarse Tune", 59, -24, 24, 0, 1, 0, true, true, "" },
    { "VCO-1 Fine Tune", 60, -100, 100, 0, 1, 0, true, true, "" },
    { "VCO-1 Shape", 61, 0, 100, 0, 0.1f, 3, true, true, "%" },
    { "VCO-2 Wave", 63, 0, 12, 0, 1, 1, true, true, "" },
    { "VCO-2 Coarse Tune", 64, -24, 24, 0, 1, 0, true, true, "" },
    { "VCO-2 Fine Tune", 65, -100, 100, 0, 1, 0, true, true, "" },
    { "VCO-2 Shape", 66, 0, 100, 0, 0.1f, 3, true, true, "%" },
    { "VCO-Mod LFO", 68, 0, 12, 0, 0.01f, 0, true, true, "" },
    { "VCO-Mod Env-1", 69, -24, 24, 0, 0.01f, 0, true, true, "" },
    { "VCO-Mod Env-2", 70, -48, 48, 0, 0.01f, 0, true, true, "" },
    { "VCO-1 Pitch Mod", 71, 0, 1, 0, 1, 2, true, true, "" },
    { "VCO-2 Pitch Mod", 72, 0, 1, 0, 1, 2, true, true, "" },
    { "VCO-1 Shape Mod", 73, 0, 1, 0, 1, 2, true, true, "" },
    { "VCO-2 Shape Mod", 74, 0, 1, 0, 1, 2, true, true, "" },
    { "LFO Early", 45, 0, 100, 0, 0.1f, 3, true, true, "%" },
    { "LFO Late", 39, 0, 5000, 0, 1, 24, true, true, "ms" },
    { "LFO Rate", 38, 0.1, 99, 0, 0.01f, 8, true, true, "Hz" },
    { "LFO Phase", 42, 0, 360, 0, 1, 0, true, true, "" },
    { "LFO Wave", 40, 0, 7, 0, 1, 1, true, true, "" },
    { "LFO Nom", 46, 1, 32, 1, 1, 0, true, true, "" },
    { "LFO Denom", 47, 1, 32, 1, 1, 0, true, true, "" },
    { "LFO-Mod Env-1", 43, -15, 15, 0, 0.01f, 8, true, true, "Hz" },
    { "LFO-Mod Env-2", 44, -15, 15, 0, 0.01f, 8, true, true, "Hz" },
    { "VCF Type", 27, 0, 17, 0, 1, 1, false, false, "" },
    { "VCF Cutoff", 28, 16, 22050, 22050, 1, 8, false, true, "Hz" },
    { "VCF Reson", 29, 0, 100, 50, 0.1f, 3, false, true, "%" },
    { "VCF-Mod LFO", 31, 0, 100, 0, 0.1f, 3, false, true, "%" },
    { "VCF-Mod Env-1", 32, -100, 100, 0, 0.1f, 3, false, true, "%" },
    { "VCF-Mod Env-2", 33, -100, 100, 0, 0.1f, 3, false, true, "%" },
    { "VCF-Mod Velocity", 34, -100, 100, 0, 0.1f, 3, false, true, "%" },
    { "VCF-Mod Key", 35, -100, 100, 0, 0.1f, 3, false, true, "%" },
    { "Env-1 Attack Curve", 12, 0, 100, 0, 0.1f, 3, false, true, "%" },
    { "Env-1 Attack", 7, 0, 30000, 0, 1, 24, false, true, "ms" },
    { "Env-1 Decay", 9, 0, 30000, 500, 1, 24, false, true, "ms" },
    { "Env-1 Sustain", 10, -80, 0, -12, 0.1f, 13, false, true, "dB" },
    { "Env-1 Release", 11, 0, 90000, 1000, 1, 24, false, true, "ms" },
    { "Env-1 Sensitivity", 13, -100, 100, 0, 0.1f, 3, false, true, "%" },
    { "Env-1 Velocity", 14, 0, 100, 100, 0.1f, 3, false, true, "%" },
    { "Env-2 Stage", 23, 0, 4, 0, 1, 1, false, false, "" },
    { "Env-2 Time", 18, 0, 10000, 0, 1, 24, true, true, "ms" },
    { "Env-2 Level", 19, 0, 100, 0, 0.1f, 3, true, true, "%" },
    { "Env-2 Curve", 20, -100, 100, 0, 0.1f, 3, true, true, "%" },
    { "Env-2 Early", 22, 0, 100, 0, 0.1f, 3, true, true, "%" },
    { "Env-2 Repeat", 21, 0, 1, 0, 1, 2, true, true, "" },
    { "Dry/Wet Mix", 3, 0, 100, 0, 0.1f, 3, false, true, "%" },
    { "Talv-Active", 98, 0, 1, 0, 1, 2, true, false, "" },
    { "Talv-Render", 76, 0, 10000, 5000, 1, 24, true, true, "ms" },
    { "Talv-Density", 77, 1, 32, 32, 1, 0, false, true, "" },
    { "Talv-Spread", 82, 0, 100, 50, 0.1f, 3, true, true, "%" },
    { "Talv-Size", 90, 10, 100, 100, 0.1f, 3, true, false, "%" },
    { "Talv-Type", 95, 0, 2, 0, 1, 1, true, false, "" },
    { "Talv-Freeze", 97, 0, 1, 0, 1, 2, true, true, "" },
    { "Talv-Time", 78, 25, 4000, 1000, 1, 24, true, true, "ms" },
    { "Talv-Windowed", 100, 0, 1, 0, 1, 2, true, true, "" },
    { "Talv-Width", 101, 0, 100, 0, 0.1f, 3, true, true, "%" },
    { "Talv-Gain", 102, -6, 6, 0, 0.1f, 14, false, true, "dB" },
    { "Talv-Mod LFO", 91, 0, 100, 0, 0.001f, 26, true, true, "" },
    { "Talv-Mod Env-2", 93, -100, 100, 0, 0.01f, 0, true, true, "" },
    { "Talv-Mod Delays", 94, 0, 32, 0, 1, 0, true, true, "" },
    { "Drive Active", 104, 0, 1, 0, 1, 2, false, true, "" },
    { "Drive", 105, -100, 100, 0, 0.1f, 3, false, true, "%" },
    { "Glide Time", 106, 0, 1000, 0, 1, 24, false, true, "ms" },
    { "Talv-Filter Type", 85, 0, 17, 0, 1, 1, true, false, "" },
    { "Talv-Cutoff", 86, 16, 22050, 22050, 1, 8, true, true, "Hz" },
    { "Talv-Resonance", 87, 0, 100, 50, 0.1f, 3, true, true, "%" },
    { "Talv-Filter Active", 84, 0, 1, 0, 1, 2, true, false, "" },
    { "Talv-Filter-Mod LFO", 88, 0, 100, 0, 0.1f, 3, true, true, "%" },
    { "Talv-Filter-Mod Env-2", 89, -100, 100, 0, 0.1f, 3, true, true, "%" },
    { "Max Num Voices", 108, 1, 16, 1, 1, 1, false, false, "" },
};

constexpr int numFilled = (int) (sizeof (expectedSlots) / sizeof (expectedSlots[0]));

}

TEST (ParameterTable, AllSlotsMatchTheHostList)
{
    ASSERT_EQ (numFilled, 72);
    MEngine engine (nullptr);

    // Walks every engine slot, not only the filled ones, so every slot past the list must be free
    // with id -1.
    for (int i = 0; i < MEngine::numSlots; ++i)
    {
        SCOPED_TRACE ("slot " + std::to_string (i));
        auto& slot = engine.getSlot (i);
        // No slot, filled or free, starts with a MIDI controller assigned.
        EXPECT_EQ (slot.midiController.load(), -1);

        if (i >= numFilled)
        {
            EXPECT_TRUE (slot.isFree());
            EXPECT_EQ (slot.parameterId, -1);
            continue;
        }

        const auto& e = expectedSlots[i];
        EXPECT_EQ (slot.name, juce::String (e.name));
        EXPECT_EQ (slot.label, juce::String::fromUTF8 (e.label));
        EXPECT_EQ (slot.parameterId, e.id);
        // Compared as floats so values such as 0.1 need not agree to double precision.
        EXPECT_FLOAT_EQ ((float) slot.minimum, (float) e.min);
        EXPECT_FLOAT_EQ ((float) slot.maximum, (float) e.max);
        EXPECT_FLOAT_EQ ((float) slot.defaultValue, (float) e.def);
        EXPECT_FLOAT_EQ (slot.step, e.step);
        EXPECT_EQ (slot.curve, e.curve);
        EXPECT_EQ (slot.rendersTalvora, e.renders);
        EXPECT_EQ (slot.automatable, e.automatable);
        EXPECT_EQ (slot.extended, e.renders && e.automatable);
        // The id lookup must return this very slot object, so each listed id maps to exactly one
        // slot.
        EXPECT_EQ (engine.getParameterSlot (e.id), &slot);
    }

    // -1 is the id every free slot carries, and looking it up must still find none of them.
    EXPECT_EQ (engine.getParameterSlot (99), nullptr);  // editor-only id
    EXPECT_EQ (engine.getParameterSlot (-1), nullptr);
}

TEST (ParameterTable, HostSeesNamesDefaultsAndStepsThroughTheProcessor)
{
    // With Full Automation on, the host's isAutomatable must equal each row's automatable flag;
    // the restricted case is checked per call in a later test.
    FullAutomationScope automation (true);
    GlissaroAudioProcessor processor;
    auto& engine = processor.getEngine();
    const auto& parameters = processor.getParameters();
    // The host always sees 128 parameters, whatever the number of filled slots; those past
    // numFilled are reserved placeholders.
    ASSERT_EQ (parameters.size(), 128);

    for (int i = 0; i < 128; ++i)
    {
        SCOPED_TRACE ("slot " + std::to_string (i));
        auto* p = parameters[i];
        if (i >= numFilled)
        {
            EXPECT_EQ (p->getName (100), "reserverd");
            EXPECT_EQ (p->getLabel(), "reserved");
            EXPECT_EQ (p->getDefaultValue(), 0.0f);
            EXPECT_EQ (p->getNumSteps(), 2147483647);
            EXPECT_FALSE (p->isAutomatable());
            EXPECT_EQ (engine.getParameterText (i), "0");
            continue;
        }

        const auto& e = expectedSlots[i];
        EXPECT_EQ (p->getName (100), juce::String (e.name));
        EXPECT_EQ (p->getLabel(), juce::String::fromUTF8 (e.label));
        EXPECT_EQ (p->getNumSteps(), e.curve == 2 ? 2 : 2147483647);
        // The host default is the row's default normalised through its curve, so VCO Mix at 50 on
        // a linear 0..100 curve reads 0.5.
        EXPECT_FLOAT_EQ (p->getDefaultValue(), (float) normaliseValue (e.min, e.max, e.curve, e.def));
        EXPECT_EQ (p->isAutomatable(), e.automatable);
    }

    // Defaults as the host sees them: "Main Volume" at 0 dB, "LFO Rate" below its range.
    EXPECT_NEAR (parameters[0]->getDefaultValue(), std::pow (80.0 / 86.0, 3.0), 1e-6);
    // LFO Rate defaults to 0, below its 0.1 minimum, and normalising clamps that to 0 rather than
    // a negative host value.
    EXPECT_EQ (parameters[19]->getDefaultValue(), 0.0f);
    // Slot 36, Env-1 Decay, puts 500 ms on 0..30000 under the square-root curve: sqrt(1/60) is
    // about 0.129.
    EXPECT_NEAR (parameters[36]->getDefaultValue(), std::sqrt (500.0 / 30000.0), 1e-6);
}

TEST (ParameterTable, HostTextsShowTheValueAskedAbout)
{
    GlissaroAudioProcessor processor;
    auto& engine = processor.getEngine();
    const auto& parameters = processor.getParameters();
    // The current values differ from every value asked about below.
    engine.setParameter (0, 0.3f);
    engine.setParameter (62, 0.7f);

    const juce::String lp = getFilterTypeName (9);

    // slot, texts at host values 0, 0.5 and 1, one step in host values
    const struct { const char* what; int slot; const char* texts[3]; double step; } cases[] = {
        { "dB, cubic", 0, { "-80", "-11.7418", "6" }, 1e-4 },
        { "Hz, logarithmic", 27, { "16", "593.97", "22050" }, 1e-4 },
        { "percent", 1, { "0", "50", "100" }, 1e-4 },
        { "ms, square root", 35, { "0", "7500", "30000" }, 1e-4 },
        { "switch", 62, { "Off", "On", "On" }, 0.5 },
        { "selector without names", 2, { "0", "6", "12" }, 1.0 / 12 },
        { "free slot", 127, { "0", "0.5", "1" }, 1e-4 },
    };
    // Each text is the denormalised value at v. For slot 0, -80 + 86 × 0.5^(1/3) is -11.7418. For
    // slot 27, sqrt(16 × 22050) is 593.97. For slot 35, 0.5² × 30000 is 7500. The free slot echoes
    // the host value itself.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* p = parameters[c.slot];
        for (int i = 0; i < 3; ++i)
        {
            const float v = (float) i * 0.5f;
            EXPECT_EQ (p->getText (v, 100), c.texts[i]) << "at " << v;
            // Parsing each text back must land within one step of v. That step is 1e-4 where texts
            // are rounded, 1/12 for the 13-way selector, and 0.5 for the switch, since both 0.5
            // and 1 read "On".
            EXPECT_NEAR (p->getValueForText (p->getText (v, 100)), v, c.step) << "at " << v;
        }
    }

    // Models by name; the top of the range, where no model is loaded, as a number.
    auto* talvType = parameters[53];
    // Talv-Type's host range maps model i to i / getNumModels(), so 0 names model 0 and 1 lands
    // past the last model and prints as a number.
    EXPECT_EQ (talvType->getText (0.0f, 100), engine.getModelName (0));
    EXPECT_EQ (talvType->getText (1.0f, 100), juce::String (engine.getNumModels()));
    EXPECT_NEAR (talvType->getValueForText (engine.getModelName (1)), 1.0 / engine.getNumModels(), 1e-6);

    // Filter modes read and write by name.
    auto* vcfType = parameters[26];
    // VCF Type spans 0..17, so filter type 9 sits at host value 9/17 in both directions.
    EXPECT_EQ (vcfType->getText (9.0f / 17.0f, 100), lp);
    EXPECT_NEAR (vcfType->getValueForText (lp), 9.0f / 17.0f, 1e-6);

    // Typed texts: the leading number in the slot's own unit, or a state name.
    const struct { int slot; const char* typed; double value; } typed[] = {
        { 0, "-6", normaliseValue (-80, 6, 13, -6) },
        { 0, "0 dB", normaliseValue (-80, 6, 13, 0) },
        { 27, "440", normaliseValue (16, 22050, 8, 440) },
        { 27, " 1000 Hz", normaliseValue (16, 22050, 8, 1000) },
        { 62, "on", 1.0 },
        { 62, "OFF", 0.0 },
        { 62, "1", 1.0 },
        { 1, "250", 1.0 },
    };
    // Typed text is read as its leading number in the slot's unit, ignoring leading spaces and a
    // trailing unit. "on" and "OFF" match regardless of case. "250" on slot 1's 0..100 range
    // clamps to 1.0.
    for (const auto& t : typed)
        EXPECT_NEAR (parameters[t.slot]->getValueForText (t.typed), t.value, 1e-6) << t.typed;

    // The unit is the label's alone.
    EXPECT_EQ (parameters[0]->getLabel(), "dB");
    // The host text at 0.5 is the bare number, so the unit appears only through getLabel; the
    // editor's own text appends it.
    EXPECT_FALSE (parameters[0]->getText (0.5f, 100).containsChar ('d'));
    EXPECT_EQ (engine.getParameterText (0), SettingsText::formatFloat (engine.getValue (4, 0)) + " dB") << "the editor's text keeps its unit";
}

TEST (ParameterTable, AutomationFollowsFullAutomationAtEveryCall)
{
    // One engine serves both settings below, so an answer fixed at construction would fail one of
    // them.
    MEngine engine (nullptr);

    // slot, automatable with "Full Automation" on, automatable with it off
    const struct { int slot; bool on, off; } cases[] = {
        { 0, true, true },     // "Main Volume": automatable, does not render
        { 49, true, false },   // "Talv-Render": renders the clouds
        { 1, true, false },    // "VCO Mix"
        { 50, true, true },    // "Talv-Density": automatable, does not render
        { 48, false, false },  // "Talv-Active": never
        { 52, false, false },  // "Talv-Size"
        { 53, false, false },  // "Talv-Type"
        { 65, false, false },  // "Talv-Filter Type"
        { 68, false, false },  // "Talv-Filter Active"
        { 26, false, false },  // "VCF Type"
        { 41, false, false },  // "Env-2 Stage"
        { 71, false, false },  // "Max Num Voices"
        { 72, false, false },  // free
        { -1, false, false },
        { 128, false, false },
    };

    for (bool full : { true, false })
    {
        FullAutomationScope automation (full);
        // With Full Automation off, only slots that are automatable and do not render stay
        // automatable. Never-automatable slots, the free slot 72 and the out-of-range indices -1
        // and 128 are false under both settings.
        for (const auto& c : cases)
            EXPECT_EQ (engine.isParameterAutomatable (c.slot), full ? c.on : c.off)
                << "slot " << c.slot << (full ? " full" : " restricted");
    }
}

TEST (UnitCurves, NormaliseAndDenormaliseRoundTrip)
{
    // min, max, curve, engine value, normalised value
    const struct { double min, max; int curve; double value, normalised; } cases[] = {
        { 16, 22050, 8, 1000, std::log (1000.0 / 16.0) / std::log (22050.0 / 16.0) },
        { 16, 22050, 8, 16, 0 },
        { 16, 22050, 8, 22050, 1 },
        { 0.1, 99, 8, 0.1, 0 },
        { -15, 15, 8, 0, 0.5 },                       // log curve below 0: linear
        { -15, 15, 8, 7.5, 0.75 },
        { -80, 6, 13, 0, std::pow (80.0 / 86.0, 3.0) },
        { -80, 6, 13, 6, 1 },
        { -80, 6, 13, -80, 0 },
        { 0, 30000, 24, 7500, 0.5 },
        { 0, 90000, 24, 1000, std::sqrt (1000.0 / 90000.0) },
        { 0, 100, 26, 6.25, 0.5 },
        { 0, 100, 3, 25, 0.25 },
        { -6, 6, 14, 3, 0.75 },
        { 0, 12, 1, 3, 0.25 },
        { 0, 1, 2, 1, 1 },
        { 0, 100, 99, 40, 0.4 },                      // unknown curve: linear
    };

    // Denormalising is checked to a tolerance proportional to the range, such as 1e-6 × 22034 ≈
    // 0.022 Hz for cutoff. Curve 26 maps 6.25 on 0..100 to 0.5, the fourth root of 0.0625.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.min) + ".." + juce::String (c.max) + " curve " + juce::String (c.curve));
        EXPECT_NEAR (normaliseValue (c.min, c.max, c.curve, c.value), c.normalised, 1e-9);
        EXPECT_NEAR (denormaliseValue (c.min, c.max, c.curve, c.normalised), c.value, 1e-6 * (c.max - c.min));
    }

    // ln(1000/16) / ln(22050/16) = ln 62.5 / ln 1378.125, about 4.135 / 7.228 ≈ 0.5721.
    EXPECT_NEAR (normaliseValue (16, 22050, 8, 1000), 0.5721, 1e-4);
    // The square-root curve inverts by squaring: 0.5² × 30000 = 7500.
    EXPECT_NEAR (denormaliseValue (0, 30000, 24, 0.5), 7500.0, 1e-9);
}

TEST (UnitCurves, ClampBothWays)
{
    // Every curve code the table uses clamps both ways. Engine values outside min..max give 0 or
    // 1, host values outside 0..1 give min or max, and NaN gives 0 and min.
    for (int curve : { 0, 1, 2, 3, 8, 13, 14, 24, 26 })
    {
        SCOPED_TRACE (curve);
        EXPECT_EQ (normaliseValue (10, 100, curve, 5), 0.0);
        EXPECT_EQ (normaliseValue (10, 100, curve, 500), 1.0);
        EXPECT_NEAR (denormaliseValue (10, 100, curve, -3), 10.0, 1e-9);
        EXPECT_NEAR (denormaliseValue (10, 100, curve, 7), 100.0, 1e-9);
        EXPECT_EQ (normaliseValue (10, 100, curve, std::nan ("")), 0.0);
        EXPECT_NEAR (denormaliseValue (10, 100, curve, std::nan ("")), 10.0, 1e-9);
    }
    // "LFO Rate" reports its default 0 below the minimum as 0.
    EXPECT_EQ (normaliseValue (0.1, 99, 8, 0), 0.0);
    // An empty range cannot divide by zero.
    EXPECT_EQ (normaliseValue (5, 5, 0, 5), 0.0);
    // With min equal to max, any host value denormalises to that single value, 5.
    EXPECT_EQ (denormaliseValue (5, 5, 8, 0.5), 5.0);
}

TEST (UnitCurves, Labels)
{
    const struct { int curve; juce::String label; } cases[] = {
        { 0, "" }, { 1, "" }, { 2, "" }, { 3, "%" }, { 4, "sec" },
        { 6, juce::String::fromUTF8 ("\xc2\xb0") }, { 7, "Hz" }, { 8, "Hz" }, { 9, "c" },
        { 13, "dB" }, { 14, "dB" }, { 19, "m" }, { 24, "ms" }, { 26, "" }, { 5, "" }, { 42, "" },
    };
    // Codes with no unit, including 5 and 42, which the table does not use, give an empty label;
    // codes 7 and 8 share "Hz", and 13 and 14 share "dB".
    for (const auto& c : cases)
        EXPECT_EQ (getUnitLabel (c.curve), c.label) << "curve " << c.curve;
}
