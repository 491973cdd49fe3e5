/*
 * Passes model loading, saving and randomising to the model list, which is searched in the factory
 * folder first and then the user folder.
 */
#include "engine/MEngine.h"

#include "platform/DialogService.h"

namespace talvora
{
namespace
{
juce::Array<juce::File> modelFolders()
{
    return { ContentFolders::getFactoryModelsFolder(), ContentFolders::getUserModelsFolder() };
}
}

void MEngine::loadModels()
{
    models.rebuild (modelFolders());
}

int MEngine::loadModel (const juce::File& file)
{
    return models.loadModel (file);
}

int MEngine::saveModel (const juce::File& file)
{
    bool writeFailed = false;
    const int index = models.saveModel (getSound().talvora.modelIndex, file, modelFolders(), writeFailed);
    if (writeFailed)
        DialogService::get().showAlert (nullptr, "Error", "Failed to save file.");
    return index;
}

void MEngine::randomiseModel()
{
    // Seeding from the clock gives a different result on each call.
    juce::Random random (juce::Time::currentTimeMillis());
    models.randomise (getSound().talvora.modelIndex, random);
}
}
