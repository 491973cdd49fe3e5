#pragma once

#include "aax/AAX_CEffectParameters.h"
#include "aax/AaxMessageThread.h"
#include "aax/host/ProcessContext.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

/** The synthesizer as an AAX effect: owns one processor, offers its 128
    host parameters and the master bypass to the host, carries host writes
    into the processor and the processor's own edits to the host, stores the
    processor's state as a second chunk beside the controls-state chunk, and
    renders through the native process procedure. */
class TalvoraAaxEffect final : public AAX_CEffectParameters, private juce::AudioProcessorListener
{
public:
    /** The chunk that carries the processor's state stream: 'juce'. */
    static constexpr uint32_t stateChunkID = 0x6A756365;
    static constexpr int maximumBlockSize = 1024;

    TalvoraAaxEffect();
    ~TalvoraAaxEffect() override;

    ACFRESULT Uninitialize() override;
    ACFRESULT NotificationReceived (uint32_t type, const void* data, uint32_t size) override;
    ACFRESULT GetParameterName (const char* identifier, AAX_IString* name) const override;
    ACFRESULT GetParameterNameOfLength (const char* identifier, AAX_IString* name, int32_t maxLength) const override;
    ACFRESULT GetParameterDefaultNormalizedValue (const char* identifier, double* value) const override;
    ACFRESULT GetParameterValueFromString (const char* identifier, double* value, const AAX_IString& text) const override;
    ACFRESULT GetParameterStringFromValue (const char* identifier, double value, AAX_IString* text, int32_t maxLength) const override;
    ACFRESULT GetParameterNormalizedValue (const char* identifier, double* value) const override;
    ACFRESULT SetParameterNormalizedValue (const char* identifier, double value) override;
    ACFRESULT SetParameterNormalizedRelative (const char* identifier, double delta) override;
    ACFRESULT UpdateParameterNormalizedValue (const char* identifier, double value, int32_t source) override;
    ACFRESULT ResetFieldData (int32_t fieldIndex, void* data, uint32_t size) const override;
    ACFRESULT GetNumberOfChunks (int32_t* count) const override;
    ACFRESULT GetChunkIDFromIndex (int32_t index, uint32_t* chunkId) const override;
    ACFRESULT GetChunkSize (uint32_t chunkId, uint32_t* size) override;
    ACFRESULT GetChunk (uint32_t chunkId, AAX_SPlugInChunk* chunk) override;
    ACFRESULT SetChunk (uint32_t chunkId, const AAX_SPlugInChunk* chunk) override;
    AAX_Result EffectInit() override;

    juce::AudioProcessor& getProcessor() const { return *processor; }
    double getSampleRate() const { return sampleRate; }

    /** The native process procedure the description registers. */
    static void processInstances (void* const instancesBegin[], const void* instancesEnd);

    /** The creation procedure the description registers. */
    static AAX_IACFEffectParameters* create();

    /** The live instance whose root unknown this is, or null. A host may
        hand the editor any object as the effect parameters: this tells our
        own instances apart by address alone, without reading the object. */
    static TalvoraAaxEffect* findInstance (const IACFUnknown* rootUnknown);

private:
    void process (void* const* fields);
    void renderSpan (float* const* outputs, int start, int numSamples, bool bypassed);

    /** The processor's parameter for an identifier "0" to "127", or null. */
    juce::AudioProcessorParameter* hostParameterFor (const char* identifier) const;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    AaxMessageThread::Use messageThread;
    std::unique_ptr<juce::AudioProcessor> processor;
    double sampleRate = 44100.0;

    juce::MemoryBlock stateChunk;
    bool stateChunkReady = false;

    // The value each slot's last processor edit sent the host, until the
    // host confirms it: the confirmation must not write the engine again.
    std::array<std::atomic<float>, 128> editorValues;

    juce::AudioBuffer<float> outputView;
    juce::MidiBuffer midi;
};
