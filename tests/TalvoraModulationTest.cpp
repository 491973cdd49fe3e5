/*
 * Checks that TalvoraModulation's per-block LFO and Env-2 output matches standalone LFO and
 * StageEnvelope generators built from the same engine sound settings. It also checks how update
 * modes carry state from one instance to another. The fixture sets a sine LFO with a 45-degree
 * start phase and a one-shot Env-2.
 */
#include "engine/MEngine.h"
#include "engine/voices/TalvoraModulation.h"

#include <gtest/gtest.h>
#include <algorithm>

using namespace talvora;

namespace
{
struct ModulationFixture
{
    ModulationFixture()
    {
        engine.changeSound ([] (SoundSettings& s)
        {
            auto& lfo = s.lfo[0];
            lfo.wave = 1;   // sine
            lfo.rateHz = 7.0f;
            lfo.phaseDegrees = 45.0f;
            auto& env2 = s.env2;
            env2.stages[0].timeMs = 20.0f;
            env2.repeat = false;
        });
    }

    MEngine engine { nullptr };
};

// Compares exactly blockSize samples with exact float equality, so any drift between the two
// renderings fails the test.
bool sameBlock (const float* a, const float* b)
{
    return std::equal (a, a + TalvoraModulation::blockSize, b);
}
}

TEST (TalvoraModulation, FromTheEngineItRestartsLikeItsOwnGenerators)
{
    ModulationFixture f;
    TalvoraModulation m (&f.engine);
    // A null source with mode 0 loads the settings from the engine's current sound.
    m.update (nullptr, 0);

    LFO lfo (&f.engine);
    lfo.copyFrom (f.engine.getSound().lfo[0], 0);
    StageEnvelope env2 (&f.engine);
    env2.copyFrom (f.engine.getSound().env2, 0);

    float env1[64], lfoBlock[64], env2Block[64];
    std::fill (env1, env1 + 64, 0.5f);
    for (int b = 0; b < 4; ++b)
    {
        m.render (env1);
        // Env-2 is rendered first because the LFO's render takes that block, along with Env-1, as
        // input.
        env2.render (env2Block);
        lfo.render (lfoBlock, env1, env2Block);
        EXPECT_TRUE (sameBlock (m.env2Block, env2Block)) << "block " << b;
        EXPECT_TRUE (sameBlock (m.lfoBlock, lfoBlock)) << "block " << b;
    }

    const auto blocks = m.getBlocks (env1);
    EXPECT_EQ (blocks.env1, env1) << "a voice's Env-1 is the one read";
    // With no voice, getBlocks falls back to the instance's own Env-1 buffer.
    EXPECT_EQ (m.getBlocks (nullptr).env1, m.env1Block) << "without a voice the own buffer is";
}

TEST (TalvoraModulation, ACopyCarriesOnAndARefreshKeepsThePhase)
{
    ModulationFixture f;
    TalvoraModulation source (&f.engine), copy (&f.engine);
    source.update (nullptr, 0);
    // Five blocks are rendered first, so each copy takes state that has moved past its start.
    for (int b = 0; b < 5; ++b)
        source.render (nullptr);

    // Modes 1 and 3 take the running state: both continue alike.
    for (int mode : { 1, 3 })
    {
        copy.update (&source, mode);
        source.render (nullptr);
        copy.render (nullptr);
        EXPECT_TRUE (sameBlock (copy.lfoBlock, source.lfoBlock)) << "mode " << mode;
        EXPECT_TRUE (sameBlock (copy.env2Block, source.env2Block)) << "mode " << mode;
    }

    // Mode 2 takes a new rate but keeps where the LFO is.
    const auto phase = copy.lfo.getPhase();
    f.engine.changeSound ([] (SoundSettings& s) { s.lfo[0].rateHz = 2.0f; });
    // The phase captured before the rate change must survive this refresh unchanged.
    copy.update (nullptr, 2);
    EXPECT_EQ (copy.lfo.getPhase(), phase);
    EXPECT_EQ (copy.lfo.getSettings().rateHz, 2.0f);
}
