/*
 * Provides the AAX tests with a small effect and a scripted host. TestEffect registers a master
 * bypass switch with a three-line name, float parameters named by Options and an optional preview
 * switch, and routes the bypass to field 3 as a single-value packet. Options can also make
 * EffectInit answer an error or throw. RecordedHost builds a Controller and an AutomationDelegate
 * in one HostEnvironment, turns the delegate's value requests into immediate
 * UpdateParameterNormalizedValue calls and records every posted packet as text. ChunkBuffer lays a
 * chunk header and its data out in one byte vector.
 */
#pragma once

#include "RecordingHost.h"
#include "aax/AAX_CBinaryDisplayDelegate.h"
#include "aax/AAX_CBinaryTaperDelegate.h"
#include "aax/AAX_CEffectParameters.h"
#include "aax/AAX_CLinearTaperDelegate.h"
#include "aax/AAX_CNumberDisplayDelegate.h"
#include "aax/AAX_CParameter.h"
#include "aax/host/AcfIdentifiers.h"

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace aaxtest
{
/** An effect with the master bypass (field 3, its name in three lines),
    float parameters and, when asked, a "PreviewID" switch. */
class TestEffect : public AAX_CEffectParameters
{
public:
    static constexpr int32_t bypassField = 3;

    // By default: three float parameters "7", "8" and "9", no preview switch, and an EffectInit
    // that succeeds.
    struct Options
    {
        std::vector<std::string> floats { "7", "8", "9" };
        bool preview = false;
        AAX_Result initAnswer = AAX_SUCCESS;
        bool initThrows = false;
    };

    TestEffect() = default;
    explicit TestEffect (Options effectOptions) : options (std::move (effectOptions)) {}

    static AAX_IParameter* makeSwitch (const char* identifier, const char* name)
    {
        // Both switches share this shape: a bool parameter defaulting to false, with a binary
        // taper and display.
        return new AAX_CParameter<bool> (identifier, AAX_CString (name), false, AAX_CBinaryTaperDelegate<bool>(),
                                         AAX_CBinaryDisplayDelegate<bool> ("bypass", "on"), true);
    }

    AAX_Result EffectInit() override
    {
        // Registered before anything else, so the registry holds the bypass whatever Options ask
        // for.
        parameterRegistry.Add (makeSwitch ("MasterBypassID", "Master Bypass\nMstByp\nMByp"));
        if (options.preview)
            parameterRegistry.Add (makeSwitch ("PreviewID", "Preview"));

        for (const auto& identifier : options.floats)
            parameterRegistry.Add (new AAX_CParameter<float> (identifier.c_str(), AAX_CString (("Float " + identifier).c_str()), 0.0f,
                                                              AAX_CLinearTaperDelegate<float, 0> (0.0f, 1.0f),
                                                              AAX_CNumberDisplayDelegate<float, 3, 0>(), true));

        // Ties "MasterBypassID" to field 3, so the dispatcher posts that parameter's value there
        // as a single-value packet.
        packetDispatcher.RegisterPacket ("MasterBypassID", bypassField,
                                         AAX_CPacketHandler<AAX_CPacketDispatcher> (&packetDispatcher,
                                                                                    &AAX_CPacketDispatcher::GenerateSingleValuePacket));
        // The throw comes after every parameter and packet is registered, so code catching it
        // still faces a populated registry.
        if (options.initThrows)
            throw std::runtime_error ("no parameters today");
        return options.initAnswer;
    }

    using AAX_CEffectParameters::chunkParser;
    using AAX_CEffectParameters::packetDispatcher;
    using AAX_CEffectParameters::parameterRegistry;

private:
    Options options;
};

/** A recording controller that also answers the automation delegate; the
    delegate confirms every value request at once, as a host does. */
struct RecordedHost
{
    aaxhost::HostEnvironment environment;
    // References into environment, which is declared first so it exists when these are made.
    aaxhost::Controller& controller = environment.make<aaxhost::Controller>();
    aaxhost::AutomationDelegate& delegate = environment.make<aaxhost::AutomationDelegate>();

    explicit RecordedHost (AAX_IACFEffectParameters* confirmTo = nullptr)
    {
        // Querying the controller for the automation delegate interface yields this delegate.
        controller.alsoAnswer (acf::IID_AutomationDelegateV1, delegate);
        // Slot 5 receives RequestValue's identifier and value, and confirms at once by passing
        // both to the effect.
        if (confirmTo != nullptr)
            delegate.answer (5, [confirmTo] (const std::vector<aaxhost::Argument>& arguments) -> int64_t
            {
                return confirmTo->UpdateParameterNormalizedValue (static_cast<const char*> (arguments[0].pointer),
                                                                  arguments[1].real, 0);
            });

        // Posted bytes are copied at once: the packet's buffer is reused.
        controller.answer (12, [this] (const std::vector<aaxhost::Argument>& arguments) -> int64_t
        {
            // Slot 12 receives PostPacket's field, byte pointer and size. For example, field 3
            // with four zero bytes is recorded as "3:4:0 0 0 0".
            const auto* bytes = static_cast<const unsigned char*> (arguments[1].pointer);
            std::string text = arguments[0].text + ":" + arguments[2].text + ":";
            for (int64_t i = 0; i < arguments[2].integer; ++i)
                text += (i > 0 ? " " : "") + std::to_string (bytes[i]);
            posted.push_back (text);
            // onPost runs after the text is stored, so a handler already finds its own post in
            // posts().
            return onPost != nullptr ? onPost (arguments) : 0;
        });
    }

    IACFUnknown* unknown() { return controller.unknown(); }

    /** "field:size:b0 b1 ..." of every packet posted, in order. */
    const std::vector<std::string>& posts() const { return posted; }

    /** The operations the host received, from the given call on. */
    std::vector<std::string> operations (size_t from = 0) const
    {
        std::vector<std::string> names;
        for (size_t i = from; i < environment.calls.size(); ++i)
            names.push_back (environment.calls[i].operation);
        return names;
    }

    /** What a post answers (0 when not set), called after it is recorded. */
    std::function<int64_t (const std::vector<aaxhost::Argument>&)> onPost;

private:
    std::vector<std::string> posted;
};

/** A chunk record with room for the given data size. */
struct ChunkBuffer
{
    // One zeroed vector holds header and data. The id defaults to the controls chunk, and callers
    // overwrite it when they need another.
    explicit ChunkBuffer (size_t dataSize = 0) : bytes (sizeof (AAX_SPlugInChunkHeader) + dataSize, 0)
    {
        record()->fSize = int32_t (dataSize);
        record()->fChunkID = AAX_ControlsStateChunkID;
    }

    /** A record holding exactly these data bytes. */
    static ChunkBuffer withData (const std::vector<unsigned char>& data)
    {
        ChunkBuffer buffer (data.size());
        std::memcpy (ChunkData (buffer.record()), data.data(), data.size());
        return buffer;
    }

    AAX_SPlugInChunk* record() { return reinterpret_cast<AAX_SPlugInChunk*> (bytes.data()); }

    std::vector<unsigned char> data()
    {
        const auto* start = ChunkData (record());
        // Copies exactly fSize bytes after the header, so a record whose size the effect lowered
        // yields only what it wrote.
        return { start, start + record()->fSize };
    }

    std::vector<unsigned char> bytes;
};
}
