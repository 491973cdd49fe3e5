/*
 * Tests that MEngine reads model text files from the factory and user model folders into its model
 * table, saves the selected model under a new file name, randomises the selected model, and takes
 * its first preset list from the factory presets folder. Each test writes into the real shared
 * folders, and a ContentFolderCleanup deletes those folders when the test's scope ends.
 */
#include "engine/MEngine.h"
#include "engine/parameters/ParameterId.h"
#include "platform/DialogService.h"

#include <gtest/gtest.h>

namespace talvora
{
namespace
{
/** Removes what a test put into the shared content folders. */
struct ContentFolderCleanup
{
    // The destructor also runs when an ASSERT returns early, so the shared folders are removed
    // whichever check fails.
    ~ContentFolderCleanup()
    {
        for (const auto& folder : { MEngine::getFactoryModelsFolder(), MEngine::getUserModelsFolder(),
                                    MEngine::getFactoryPresetsFolder() })
            folder.deleteRecursively();
    }
};
}

TEST (MEngineModelsTest, ModelFoldersFeedTheTableAndSavingFindsTheNewFile)
{
    ContentFolderCleanup cleanup;
    const auto factory = MEngine::getFactoryModelsFolder();
    const auto user = MEngine::getUserModelsFolder();
    ASSERT_TRUE (factory.isDirectory());
    ASSERT_TRUE (user.isDirectory());
    factory.getChildFile ("Hall.txt").replaceWithText ("1, 2, 3, 4, 5, 6, 7, 8\n");

    MEngine engine (nullptr);
    engine.loadModels();
    // The two built-in models come first, so Hall.txt becomes the third row, index 2.
    ASSERT_EQ (engine.models.getNumModels(), 3);
    EXPECT_EQ (engine.getModelName (2), "Hall");
    EXPECT_EQ (engine.getModelFile (2), factory.getChildFile ("Hall.txt").getFullPathName());

    // Type value 1 selects built-in row 1 (fast-paced); the saved file must therefore hold the
    // fast-paced times, which the check on row 3 confirms.
    engine.setValue (ParameterId::talvType, 1.0f, 0);
    ASSERT_EQ (engine.getSound().talvora.modelIndex, 1);
    const auto saved = user.getChildFile ("Quick.txt");
    EXPECT_EQ (engine.saveModel (saved), 3);
    EXPECT_EQ (engine.getModelName (3), "Quick");
    EXPECT_EQ (engine.models.getTimes (3), ModelTable::getFastPacedTimes());

    // Type value 0 selects row 0, so randomiseModel must change that row's times.
    engine.setValue (ParameterId::talvType, 0.0f, 0);
    const auto before = engine.models.getTimes (0);
    engine.randomiseModel();
    EXPECT_NE (engine.models.getTimes (0), before);
}

TEST (MEngineModelsTest, FirstPresetListComesFromTheFactoryFolder)
{
    ContentFolderCleanup cleanup;
    MEngine::getFactoryPresetsFolder().getChildFile ("Init.tlv").create();

    MEngine engine (nullptr);
    engine.scanInitialPresetFolder();
    ASSERT_EQ (engine.presets.getFiles().size(), 1);
    EXPECT_EQ (engine.presets.getFolderPath(), MEngine::getFactoryPresetsFolder().getFullPathName());
    EXPECT_EQ (engine.getPresetName(), "New Sound");
}
}
